#include "editor/items/TextItem.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

TextItem::TextItem(QGraphicsItem *parent) : QGraphicsTextItem(parent)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    document()->setDocumentMargin(8);
}

TextItem::~TextItem()
{
    // A cached item that still has the focus when it dies is repainted by the base
    // destructor's focus clearing, which makes a new cache that nothing frees.
    setCacheMode(NoCache);
}

void TextItem::setStyle(int style, int size)
{
    if (style == textStyle && size == textSize)
        return;
    if (style == 2) {
        cacheSet = true;
        setCacheMode(ItemCoordinateCache);
    }
    textStyle = style;
    if (size != 0)
        textSize = size;
    updateFont();
}

void TextItem::setSize(int size)
{
    textSize = size;
    updateFont();
}

int TextItem::pixelSize(int style, int size)
{
    if (style != 2 || size < 10)
        return size + 13;
    if (size < 16)
        return size + 20;
    if (size < 20)
        return size + 32;
    return size + 46;
}

QFont TextItem::memeFont()
{
    static const QFont face = [] {
        QFont font;
        const QStringList families = QFontDatabase::families();
        if (families.contains(QStringLiteral("Impact"))) {
            font.setFamily(QStringLiteral("Impact"));
            font.setWeight(QFont::Normal);
            return font;
        }
        // Impact is heavy by itself; the stand-ins need their bold cut to come close.
        font.setWeight(QFont::Bold);
        for (const QString &family :
             {QStringLiteral("PT Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
              QStringLiteral("Liberation Sans Narrow")}) {
            if (families.contains(family)) {
                font.setFamily(family);
                return font;
            }
        }
        font.setFamily(QStringLiteral("Impact"));
        return font;
    }();
    return face;
}

void TextItem::updateFont()
{
    QFont textFont = font();
    if (textStyle == 2) {
        const QFont meme = memeFont();
        textFont.setFamily(meme.family());
        textFont.setWeight(meme.weight());
    } else {
        textFont.setFamily(QStringLiteral("PT Sans"));
        textFont.setWeight(QFont::Bold);
    }
    textFont.setPixelSize(pixelSize(textStyle, textSize));
    setFont(textFont);
}

void TextItem::place(const QPointF &pressPos, const QPen &pen)
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setDefaultTextColor(pen.color());
    textSize = qRound(pen.widthF());
    updateFont();
    setPos(pressPos.x(), pressPos.y() - 12);
    setFocus(Qt::OtherFocusReason);
}

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (textStyle == 0 || (!hasFocus() && toPlainText().isEmpty())) {
        QGraphicsTextItem::paint(painter, option, widget);
        return;
    }
    if (textStyle == 2) {
        paintOutline(painter, option);
        QGraphicsTextItem::paint(painter, option, widget);
        if (!cacheSet) {
            setCacheMode(ItemCoordinateCache);
            cacheSet = true;
        }
        return;
    }
    painter->save();
    painter->setPen(QPen(QColor(0x2C, 0x55, 0x9D), 2.0));
    painter->setBrush(QColor(0, 0, 0, 204));
    painter->drawRoundedRect(boundingRect(), 4.0, 4.0);
    painter->restore();
    QGraphicsTextItem::paint(painter, option, widget);
}

// The black rim of a meme text: the letters stroked with a wide pen, then covered by the
// ordinary painting so only the outer half of the stroke shows. It is drawn from a copy of
// the document, so painting never touches the user's text or its typing history.
void TextItem::paintOutline(QPainter *painter, const QStyleOptionGraphicsItem *option)
{
    QPen outline(Qt::black, font().pixelSize() > 16 ? 5 : 3, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
    QTextDocument *copy = document()->clone();
    QTextCursor cursor(copy);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setTextOutline(outline);
    cursor.mergeCharFormat(format);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, defaultTextColor());
    context.clip = option->exposedRect;
    painter->save();
    painter->setClipRect(option->exposedRect, Qt::IntersectClip);
    copy->documentLayout()->draw(painter, context);
    painter->restore();
    delete copy;
}

void TextItem::focusInEvent(QFocusEvent *event)
{
    setCursor(Qt::IBeamCursor);
    if (QGraphicsScene *itemScene = scene())
        itemScene->clearSelection();
    setSelected(true);
    QGraphicsTextItem::focusInEvent(event);
}

void TextItem::focusOutEvent(QFocusEvent *event)
{
    // A context menu borrows the focus; the selection it works on must stay.
    if (event->reason() != Qt::PopupFocusReason) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    unsetCursor();
    QGraphicsTextItem::focusOutEvent(event);
}

void TextItem::keyPressEvent(QKeyEvent *event)
{
    // Typed characters must show at once; the next meme paint caches again.
    if (cacheSet) {
        setCacheMode(NoCache);
        cacheSet = false;
    }
    QGraphicsTextItem::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        setSelected(false);
        clearFocus();
    }
}
