#include "platform/linux/qt/QtFilePanels.h"

#include "TempHomeTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;

namespace {

class QtFilePanelsTest : public test::TempHomeTest {
protected:
    // Runs `answer` on the panel once it is open and its folder is listed, then lets the panel run.
    QList<QUrl> openAnswering(const platform::FilePanels::OpenRequest& request,
                              std::function<void(QFileDialog&, QAbstractItemView&)> answer)
    {
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list || !list->model() || list->model()->rowCount(list->rootIndex()) < 2)
                return;
            poll.stop();
            answer(*dialog, *list);
        });
        poll.start();
        // A panel that never shows its folder is closed, so the test fails instead of hanging.
        QTimer::singleShot(20000, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        platform::QtFilePanels panels;
        return panels.open(request);
    }
};

TEST_F(QtFilePanelsTest, ChoosesSeveralFoldersInTheFolderItStartsIn)
{
    const QString folder = homePath() + QStringLiteral("/start");
    QDir().mkpath(folder + QStringLiteral("/Alpha"));
    QDir().mkpath(folder + QStringLiteral("/Beta"));
    platform::FilePanels::OpenRequest request;
    request.prompt = QStringLiteral("Add to Dock");
    request.choosesDirectories = true;
    request.allowsMultiple = true;
    request.directory = folder;

    const QList<QUrl> chosen = openAnswering(request, [](QFileDialog& dialog, QAbstractItemView& list) {
        EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        list.selectAll();
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept(), as the accept button does
    });
    ASSERT_EQ(chosen.size(), 2);
    QStringList paths;
    for (const QUrl& url : chosen)
        paths.append(url.toLocalFile());
    paths.sort();
    EXPECT_EQ(paths, (QStringList{folder + QStringLiteral("/Alpha/"), folder + QStringLiteral("/Beta/")}));
}

} // namespace
