#pragma once

#include "model/Decoded.h"
#include "model/StackSort.h"
#include "model/WidgetKind.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace orvik {

namespace json {
struct LeftOut;
}

// One persisted thing in the dock: a pinned app, a spacer, a separator, a widget, a folder
// shown as a stack, or the Trash. Lists of items are keyed by `id`.
struct DockItem {
    // What the item is, with its payload. The case order numbers the cases (for hashing).
    class Kind {
    public:
        enum class Case { app, spacer, separator, widget, folder, trash };

        struct App {
            QString path; // absolute path of the app (its .desktop file)
            friend bool operator==(const App&, const App&) = default;
        };
        struct Spacer {
            double width = 0; // points
            friend bool operator==(const Spacer&, const Spacer&) = default;
        };
        struct Separator {
            friend bool operator==(const Separator&, const Separator&) = default;
        };
        struct Widget {
            WidgetKind kind = WidgetKind::clock;
            friend bool operator==(const Widget&, const Widget&) = default;
        };
        struct Folder {
            QString path;
            StackSort sort = StackSort::dateAdded;
            friend bool operator==(const Folder&, const Folder&) = default;
        };
        struct Trash {
            friend bool operator==(const Trash&, const Trash&) = default;
        };
        // Alternatives in case order.
        using Payload = std::variant<App, Spacer, Separator, Widget, Folder, Trash>;

        Kind() = default; // an app with an empty path
        Kind(Payload payload)
            : m_payload(std::move(payload)) {}

        static Kind app(QString path) { return Kind(App{std::move(path)}); }
        static Kind spacer(double width) { return Kind(Spacer{width}); }
        static Kind separator() { return Kind(Separator{}); }
        static Kind widget(WidgetKind kind) { return Kind(Widget{kind}); }
        static Kind folder(QString path, StackSort sort) { return Kind(Folder{std::move(path), sort}); }
        static Kind trash() { return Kind(Trash{}); }

        Case which() const { return static_cast<Case>(m_payload.index()); }
        bool is(Case c) const { return which() == c; }
        const Payload& payload() const { return m_payload; }

        // The payload of one case, or null when the kind is another case.
        const App* asApp() const { return std::get_if<App>(&m_payload); }
        const Spacer* asSpacer() const { return std::get_if<Spacer>(&m_payload); }
        const Widget* asWidget() const { return std::get_if<Widget>(&m_payload); }
        const Folder* asFolder() const { return std::get_if<Folder>(&m_payload); }
        bool isSeparator() const { return is(Case::separator); }
        bool isTrash() const { return is(Case::trash); }

        // {"<case>": {payload members}}: "app" {"path"}, "spacer" {"width"}, "separator" {},
        // "widget" {"_0": raw value}, "folder" {"path", "sort"}, "trash" {}.
        QJsonObject toJson() const;
        // Exactly one case name among the object's keys (other keys ignored), else fails with
        // "Invalid number of keys found, expected one.".
        static Decoded<Kind> fromJson(const QJsonValue& json);

        friend bool operator==(const Kind&, const Kind&) = default;

    private:
        Payload m_payload;
    };

    QUuid id;
    Kind kind;
    // Multiples of the item's normal width and height; absent means 1.
    std::optional<double> widthScale;
    std::optional<double> heightScale;

    // A new item of that kind with a fresh random id and no scales.
    static DockItem make(Kind kind);

    // {"id": upper-case UUID, "kind": {...}, "widthScale"?: n, "heightScale"?: n}; absent scales
    // are left out.
    QJsonObject toJson() const;
    // "id" and "kind" are required; a missing or null scale is absent.
    static Decoded<DockItem> fromJson(const QJsonValue& json);

    // A JSON array of item objects; reading fails as a whole when any element fails.
    static QJsonArray listToJson(const QList<DockItem>& items);
    static Decoded<QList<DockItem>> listFromJson(const QJsonValue& json);
    // The most items a dock is read with: the longest screen edge X11 addresses, 32767 pixels,
    // holds no more of the narrowest tiles (spacers 4 points wide with no spacing, a point a
    // pixel). A list of hundreds of thousands held the start for seconds, for tiles never shown.
    static constexpr qsizetype mostInADock = 8192;
    // The same, leaving out the elements that cannot be read and those beyond the first
    // mostInADock (noted in `leftOut`).
    static Decoded<QList<DockItem>> readableListFromJson(const QJsonValue& json, json::LeftOut& leftOut);

    friend bool operator==(const DockItem&, const DockItem&) = default;
};

size_t qHash(const DockItem::Kind& kind, size_t seed = 0) noexcept;
size_t qHash(const DockItem& item, size_t seed = 0) noexcept;

// The name of a case as stored ("app", "spacer", ...).
QString caseName(DockItem::Kind::Case c);

} // namespace orvik
