#include "TavroApp/Editor/DeviceEditorView.hpp"

namespace tavro {

DeviceEditorView::DeviceEditorView(AppModel&, Uuid deviceID, OpenMonitor, DeviceProfile initialDraft, int,
                                   std::string, QWidget* parent)
    : QWidget(parent), deviceID_(deviceID), draft_(std::move(initialDraft))
{
    setObjectName(QStringLiteral("deviceEditor"));
}

} // namespace tavro
