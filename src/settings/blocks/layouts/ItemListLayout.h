#pragma once

#include <QLayout>
#include <QList>

namespace orvik {

// A layout that keeps its items in one list, in order, and places them as a subclass says.
// Keyed lists keep their widgets in it through insertWidget/removeWidget/indexOf.
class ItemListLayout : public QLayout {
    Q_OBJECT
public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    // The items that take room (hidden widgets do not).
    QList<QLayoutItem*> shownItems() const;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace orvik
