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

// The panel is the toolkit's own, so it takes the application's palette and font (dark and
// readable, as the settings window sets them), with a title that says what it is for and room
// to show it whole.
TEST_F(QtFilePanelsTest, APanelFollowsTheApplicationsLookWithAWholeTitle)
{
    const QPalette previous = QApplication::palette();
    QPalette dark = previous;
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
    QApplication::setPalette(dark);
    const QString folder = homePath() + QStringLiteral("/apps");
    QDir().mkpath(folder + QStringLiteral("/one"));
    QDir().mkpath(folder + QStringLiteral("/two"));
    platform::FilePanels::OpenRequest request;
    request.prompt = QStringLiteral("Add to Dock");
    request.directory = folder;

    const QList<QUrl> chosen = openAnswering(request, [](QFileDialog& dialog, QAbstractItemView&) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add to Dock"));
        EXPECT_GE(dialog.width(), 760);
        EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(30, 30, 32));
        dialog.reject();
    });
    EXPECT_TRUE(chosen.isEmpty());
    QApplication::setPalette(previous);
}

} // namespace
