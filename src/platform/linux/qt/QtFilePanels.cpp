#include "platform/linux/qt/QtFilePanels.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>

namespace orvik::platform {

namespace {

constexpr QSize minimumPanelSize(760, 500);

// Folders are told from files by a trailing "/" in their URL, the way dropped folders are.
QUrl withDirectoryMark(const QUrl& url) {
    if (!url.isLocalFile())
        return url;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/')))
        return url;
    return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

// Toolkit's own panel (it follows the application's dark palette and font, which a desktop's
// native panel does not), with a title that says what it is for and room to show it whole.
void prepare(QFileDialog& dialog, const QString& title, const QString& fallbackTitle)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(title.isEmpty() ? fallbackTitle : title);
    dialog.resize(dialog.size().expandedTo(minimumPanelSize));
}

} // namespace

QList<QUrl> QtFilePanels::open(const OpenRequest& request) {
    QFileDialog dialog(nullptr);
    prepare(dialog, request.title, request.prompt.isEmpty() ? QStringLiteral("Open") : request.prompt);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.choosesDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (request.allowsMultiple) {
            // The toolkit's folder mode picks one folder; its own dialog's views can select
            // several, and it then hands all of them back.
            for (const char* name : {"listView", "treeView"}) {
                if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name)))
                    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            }
        }
    } else {
        dialog.setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QList<QUrl> urls;
    for (const QUrl& url : dialog.selectedUrls())
        urls.append(withDirectoryMark(url));
    return urls;
}

std::optional<QUrl> QtFilePanels::save(const SaveRequest& request) {
    QFileDialog dialog(nullptr);
    prepare(dialog, request.title, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Only a bare name is proposed, so the dialog stays in its own folder.
    dialog.selectFile(QFileInfo(request.proposedName).fileName());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog.selectedUrls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first();
}

} // namespace orvik::platform
