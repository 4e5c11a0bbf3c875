#pragma once

#include "model/DockItem.h"
#include "model/StackSort.h"
#include "model/WidgetKind.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace orvik {

// One tile to draw, derived from the items and the running apps; never persisted. The views
// key their tiles by `id`.
struct DockEntry {
    // What the tile shows: the cases of DockItem::Kind in the same order, an app also telling
    // whether it is pinned (a running app that is not pinned has `pinned` false).
    class Content {
    public:
        using Case = DockItem::Kind::Case;

        struct App {
            QString path;
            bool pinned; // value-initialised (false) in a default Content
            friend bool operator==(const App&, const App&) = default;
        };
        using Spacer = DockItem::Kind::Spacer;
        using Separator = DockItem::Kind::Separator;
        using Widget = DockItem::Kind::Widget;
        using Folder = DockItem::Kind::Folder;
        using Trash = DockItem::Kind::Trash;
        using Payload = std::variant<App, Spacer, Separator, Widget, Folder, Trash>;

        Content() = default;
        Content(Payload payload)
            : m_payload(std::move(payload)) {}
        // The content of the same case with the same payload; an app is pinned.
        static Content fromKind(const DockItem::Kind& kind);

        static Content app(QString path, bool pinned) { return Content(App{std::move(path), pinned}); }
        static Content spacer(double width) { return Content(Spacer{width}); }
        static Content separator() { return Content(Separator{}); }
        static Content widget(WidgetKind kind) { return Content(Widget{kind}); }
        static Content folder(QString path, StackSort sort) { return Content(Folder{std::move(path), sort}); }
        static Content trash() { return Content(Trash{}); }

        Case which() const { return static_cast<Case>(m_payload.index()); }
        bool is(Case c) const { return which() == c; }
        const Payload& payload() const { return m_payload; }

        const App* asApp() const { return std::get_if<App>(&m_payload); }
        const Spacer* asSpacer() const { return std::get_if<Spacer>(&m_payload); }
        const Widget* asWidget() const { return std::get_if<Widget>(&m_payload); }
        const Folder* asFolder() const { return std::get_if<Folder>(&m_payload); }
        bool isSeparator() const { return is(Case::separator); }
        bool isTrash() const { return is(Case::trash); }

        friend bool operator==(const Content&, const Content&) = default;

    private:
        Payload m_payload;
    };

    // The pinned item's id in upper-case UUID text, "run:<path>" for a running app that is not
    // pinned, "auto-separator" for the separator in front of the running apps.
    QString id;
    std::optional<QUuid> itemID; // absent for the two derived kinds
    Content content;
    double widthScale = 1;
    double heightScale = 1;

    // The tile of a pinned item: its id, its content, its scales (1 when absent).
    static DockEntry fromItem(const DockItem& item);

    // The hover label: an app's display name without a trailing ".app" or ".desktop", a
    // folder's display name, a widget's title, "Trash"; none for spacers and separators.
    std::optional<QString> label() const;

    friend bool operator==(const DockEntry&, const DockEntry&) = default;
};

size_t qHash(const DockEntry::Content& content, size_t seed = 0) noexcept;
size_t qHash(const DockEntry& entry, size_t seed = 0) noexcept;

} // namespace orvik
