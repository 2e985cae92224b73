#pragma once

#include <QGraphicsTextItem>
#include <QPen>

// Editable text in one of three styles: 0 plain, 1 white on a dark rounded box, 2 meme
// (heavy condensed letters with a black outline). Its size is the width the user picked; the
// font's pixel size follows from it.
class TextItem : public QGraphicsTextItem
{
public:
    enum
    {
        Type = QGraphicsItem::UserType + 'T'
    };

    explicit TextItem(QGraphicsItem *parent = nullptr);
    ~TextItem() override;

    int type() const override { return Type; }

    int style() const { return textStyle; }
    int size() const { return textSize; }
    // A size of 0 keeps the current one.
    void setStyle(int style, int size);
    void setSize(int size);
    void updateFont();
    // Opens a new text for typing with its top a little above the press.
    void place(const QPointF &pressPos, const QPen &pen);

    // The font pixel size of a style and size.
    static int pixelSize(int style, int size);
    // The face of the meme style: Impact where the system has it, otherwise a condensed bold
    // face; looked up once.
    static QFont memeFont();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintOutline(QPainter *painter, const QStyleOptionGraphicsItem *option);

    bool cacheSet = false;
    int textSize = 3;
    int textStyle = 1;
};
