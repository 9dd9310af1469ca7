#include "TavroApp/Editor/ResultRow.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/Loc.hpp"

#include <QHBoxLayout>

namespace tavro {

ResultLabel resultLabel(const ParseResult& result)
{
    using TextStyle::Tone;
    if (const Reading* reading = result.reading()) {
        std::string text = textWithUnit(*reading);
        if (!reading->stable) {
            text += Loc::loc(" (unstable)");
        }
        return {text, reading->stable ? Tone::success : Tone::warning};
    }
    if (result.deviceError()) {
        return {Loc::loc("device error"), Tone::error};
    }
    if (result.noMatch()) {
        return {Loc::loc("no match"), Tone::error};
    }
    return {Loc::loc("ignored"), Tone::secondary};
}

ResultRow::ResultRow(QWidget* parent)
    : QWidget(parent), frame_(new ElidingLabel(QStringLiteral("frame"))), result_(TextStyle::plainLabel("result"))
{
    TextStyle::makeMonospaced(frame_);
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
    TextStyle::setTone(result_, label.tone);
}

} // namespace tavro
