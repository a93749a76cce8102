#ifndef WRAPPINGHEADERVIEW_H
#define WRAPPINGHEADERVIEW_H

#include <QHeaderView>

// A horizontal header whose titles of several words take two lines instead of one long one, so a
// column sized to its title ("Общ. кол-во часов") leaves the table's width to its names.
class WrappingHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit WrappingHeaderView(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

#endif // WRAPPINGHEADERVIEW_H
