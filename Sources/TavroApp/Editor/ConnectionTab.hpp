#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavro {

class FormSection;
class PortPicker;
class SegmentedControl;
class Stepper;
class StringListEditor;

// The editor's first tab: where the device's bytes come from, the serial line settings and
// the commands sent after connecting. Every change goes into the working copy at once.
class ConnectionTab final : public QWidget {
public:
    // Where a source switched to TCP without a host or port of its own points: an address
    // of a private network, for the user to replace. The add-device sheet starts with it.
    static constexpr std::string_view defaultHost = "192.168.1.50";
    static constexpr std::int64_t defaultPort = 4305;

    // The speeds offered; a stored one that is none of them shows no choice.
    static constexpr std::int64_t baudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

    ConnectionTab(AppModel& model, DraftHolder& draft, QWidget* parent = nullptr);

    // A USB vendor or product id as the identity note shows it: upper-case hexadecimal of at
    // least four digits ("0403"), "–" when there is none. Any stored number is shown.
    static QString hex(std::optional<std::int64_t> id);

private:
    void buildSource(FormSection* section);
    void buildInterface(FormSection* section);
    // A segmented picker of one serial setting, writing the choice the user clicks.
    template <class T, std::size_t N>
    SegmentedControl* addChoices(FormSection* section, std::string_view label, const char* objectName,
                                 const QStringList& texts, const T (&choices)[N], T SerialSettings::*field);

    void switchType(int index);
    void editSource(SourceKind source);
    void editSerial(const std::function<void(SerialSettings&)>& change);

    void refresh();
    void refreshSource();
    void refreshInterface();

    AppModel& model_;
    DraftHolder& draft_;
    // What the type switch remembers of the kind it leaves, for the way back.
    std::string manualPath_;
    std::string host_;
    std::string port_;

    FormSection* sourceSection_ = nullptr;
    FormSection* interfaceSection_ = nullptr;
    SegmentedControl* type_ = nullptr;
    QLineEdit* hostField_ = nullptr;
    QLineEdit* portField_ = nullptr;
    PortPicker* portPicker_ = nullptr;
    QLineEdit* pathField_ = nullptr;
    QLabel* identityNote_ = nullptr;
    QComboBox* baudRate_ = nullptr;
    SegmentedControl* dataBits_ = nullptr;
    SegmentedControl* parity_ = nullptr;
    SegmentedControl* stopBits_ = nullptr;
    SegmentedControl* handshake_ = nullptr;
    QCheckBox* dtr_ = nullptr;
    QCheckBox* rts_ = nullptr;
    Stepper* interCharDelay_ = nullptr;
    StringListEditor* initCommands_ = nullptr;

    Connection draftChanged_;
    Connection engineChanged_;
};

} // namespace tavro
