/*
 * Makes a label act as a link: a click, a key and an accessible press all end in the Activated
 * signal. The constructor registers a factory, through which Qt gets the label's accessible
 * interface when an assistive tool asks for it.
 */
#include "windows/picturelink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

class PictureLinkAccessible : public QAccessibleWidget {
public:
    explicit PictureLinkAccessible(TPictureLink *link) : QAccessibleWidget(link, QAccessible::Link)
    {
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            emit static_cast<TPictureLink *>(widget())->Activated();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Qt asks the installed factories by class name; null leaves other classes to the rest of them.
// The new interface passes to Qt, which deletes it.
QAccessibleInterface *PictureLinks(const QString &className, QObject *object)
{
    if (className == QLatin1StringView("TPictureLink") && object && object->isWidgetType())
        return new PictureLinkAccessible(static_cast<TPictureLink *>(object));
    return nullptr;
}

} // namespace

TPictureLink::TPictureLink(QWidget *parent) : QLabel(parent)
{
    // A static local is initialised once, so the factory goes in with the first link and not again
    // with later ones.
    static const bool installed = (QAccessible::installFactory(PictureLinks), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
}

void TPictureLink::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit Activated();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TPictureLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged out of the picture before the release opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Activated();
    QLabel::mouseReleaseEvent(event);
}

void TPictureLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // Keyboard users see where the focus is; the picture itself looks as drawn.
    if (hasFocus()) {
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
