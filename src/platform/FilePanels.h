#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvik::platform {

// Modal open and save panels. The real backend shows the toolkit's file dialogs; tests
// script the answers. Chosen folders come back with a trailing "/" so that callers can
// tell them from files by the URL alone.
class FilePanels {
public:
    struct OpenRequest {
        QString title;
        QString prompt;          // text of the accepting button; empty keeps the dialog's own
        QStringList nameFilters; // e.g. "Orvik theme (*.orviktheme *.halvotheme *.json)"
        bool allowsMultiple = false;
        bool choosesDirectories = false; // folders instead of files
        QString directory;               // the folder it opens in; empty keeps the panel's own
    };

    struct SaveRequest {
        QString title;
        QString proposedName; // a bare file name, never a path
        QStringList nameFilters;
        QString defaultSuffix; // added when the typed name has none, without the dot
    };

    virtual ~FilePanels() = default;

    // The chosen files or folders in the panel's order; empty when the user cancelled.
    virtual QList<QUrl> open(const OpenRequest& request) = 0;
    // The chosen file; none when the user cancelled.
    virtual std::optional<QUrl> save(const SaveRequest& request) = 0;

    // The filter of an open panel for pictures: "Images (*.png *.svg …)" of the file endings
    // `suffixes` ("png", "svg").
    static QStringList imageFilters(const QStringList& suffixes);

    // The process-wide panels: they forward to the backend installed with setShared() (not
    // owned; references taken earlier reach it too) and, until then, cancel every request,
    // which is what a process without a display should see.
    static FilePanels& shared();
    static void setShared(FilePanels* panels);
};

} // namespace orvik::platform
