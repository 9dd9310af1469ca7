#include "TavroApp/Editor/ResultRow.hpp"

#include "TavroApp/Editor/EditorLook.hpp"
#include "TavroCore/Escapes.hpp"
#include "TavroCore/Loc.hpp"

#include <QHBoxLayout>

namespace tavro {

ResultLabel resultLabel(const ParseResult& result)
{
    if (const Reading* reading = result.reading()) {
        std::string text = reading->text.str();
        if (reading->unit) {
            text += ' ' + reading->unit->str();
        }
        if (!reading->stable) {
            text += Loc::loc(" (unstable)");
        }
        return {text, reading->stable ? ResultLabel::Tone::good : ResultLabel::Tone::warning};
    }
    if (result.deviceError()) {
        return {Loc::loc("device error"), ResultLabel::Tone::error};
    }
    if (result.noMatch()) {
        return {Loc::loc("no match"), ResultLabel::Tone::error};
    }
    return {Loc::loc("ignored"), ResultLabel::Tone::secondary};
}

ResultRow::ResultRow(QWidget* parent) : QWidget(parent), frame_(new ElidedLabel(Qt::ElideRight)), result_(new QLabel)
{
    frame_->setFont(EditorLook::monospaced());
    result_->setTextFormat(Qt::PlainText);
    result_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(frame_, 1, Qt::AlignBaseline);
    row->addWidget(result_, 0, Qt::AlignBaseline);
}

void ResultRow::setResult(const Bytes& frame, const ParseResult& result)
{
    frame_->setFullText(QString::fromStdString(Escapes::visible(frame)));
    const ResultLabel label = resultLabel(result);
    result_->setText(QString::fromStdString(label.text));
    switch (label.tone) {
    case ResultLabel::Tone::good: EditorLook::setTextColor(result_, EditorLook::goodColor()); break;
    case ResultLabel::Tone::warning: EditorLook::setTextColor(result_, EditorLook::warningColor()); break;
    case ResultLabel::Tone::error: EditorLook::setTextColor(result_, EditorLook::errorColor()); break;
    case ResultLabel::Tone::secondary: EditorLook::setSecondary(result_); break;
    }
}

} // namespace tavro
