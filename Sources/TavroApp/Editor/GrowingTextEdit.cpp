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
    // The room around the text belongs to the field, in the text's colour, not to the
    // document: a document margin under the fourth line would show a slice of the fifth.
    constexpr int padding = 4;
    document()->setDocumentMargin(0);
    setViewportMargins(padding, padding, padding, padding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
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
    // The text edit keeps a pixel under the lines free, or it would scroll.
    const QMargins around = contentsMargins() + viewportMargins();
    setFixedHeight(static_cast<int>(std::ceil(linesHeight)) + 1 + around.top() + around.bottom());
}

} // namespace tavro
