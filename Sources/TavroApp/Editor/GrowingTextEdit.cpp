#include "TavroApp/Editor/GrowingTextEdit.hpp"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace tavro {

namespace {

constexpr int maxLines = 4;

} // namespace

GrowingTextEdit::GrowingTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A plain text layout measures the document in lines: its size changes with their count.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitHeight);
    fitHeight();
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitHeight();
    }
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight(); // a new width wraps the text anew
}

void GrowingTextEdit::fitHeight()
{
    // The lines as laid out: some fonts lay them out taller than their line spacing says.
    qreal linesHeight = 0;
    int lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && lines < maxLines; block = block.next()) {
        blockBoundingRect(block); // lays the block out where that is still to be done
        const QTextLayout* layout = block.layout();
        for (int line = 0; line < layout->lineCount() && lines < maxLines; ++line, ++lines) {
            linesHeight += layout->lineAt(line).height();
        }
    }
    // The document's margin above and below the text, and the pixel under it that the
    // text edit keeps free before it would scroll.
    const int margins = static_cast<int>(std::ceil(2 * document()->documentMargin())) + 1 + contentsMargins().top()
                        + contentsMargins().bottom();
    setFixedHeight(static_cast<int>(std::ceil(linesHeight)) + margins);
}

} // namespace tavro
