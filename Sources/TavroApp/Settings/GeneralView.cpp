#include "TavroApp/Settings/GeneralView.hpp"

#include "TavroApp/Widgets/FileDialogs.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroOutput/CSVLogger.hpp"

#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <system_error>

namespace tavro {

namespace {

QCheckBox* checkBox(std::string_view key, const char* objectName)
{
    auto* box = new QCheckBox(locText(key));
    box->setObjectName(QLatin1String(objectName));
    return box;
}

QPushButton* button(std::string_view key, const char* objectName)
{
    auto* result = new QPushButton(locText(key));
    result->setObjectName(QLatin1String(objectName));
    return result;
}

} // namespace

GeneralView::GeneralView(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      showValue_(checkBox("Show last value in the tray icon's tooltip", "showValueInMenuBar")),
      pauseTyping_(checkBox("Pause Typing", "pauseTyping")),
      launchAtLogin_(checkBox("Launch at Login", "launchAtLogin")),
      openFailure_(TextStyle::plainLabel(QStringLiteral("openFailure"), true)),
      saveError_(TextStyle::plainLabel(QStringLiteral("saveError"), true))
{
    setObjectName(QStringLiteral("generalPane"));
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto* switches = page->addSection();
    switches->addRow(showValue_);
    switches->addRow(pauseTyping_);
    switches->addRow(launchAtLogin_);

    files_ = page->addSection(locText("Files"));
    auto* reveal = button("Show in File Manager", "showConfigurationButton");
    auto* openFolder = button("Open Folder", "openCSVFolderButton");
    auto* openLog = button("Open", "openAppLogButton");
    files_->addRow(locText("Configuration"), Form::trailingRow({reveal}));
    files_->addRow(locText("CSV Logs"), Form::trailingRow({openFolder}));
    files_->addRow(locText("App Log"), Form::trailingRow({openLog}));
    // The path can be selected and copied, to open it by hand.
    TextStyle::setTone(openFailure_, TextStyle::Tone::error);
    openFailure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    files_->addRow(openFailure_);
    files_->setRowVisible(openFailure_, false);

    saveErrorSection_ = page->addSection();
    saveErrorSection_->setObjectName(QStringLiteral("saveErrorSection"));
    TextStyle::setTone(saveError_, TextStyle::Tone::error);
    saveErrorSection_->addRow(saveError_);

    connect(showValue_, &QCheckBox::toggled, this,
            [this](bool on) { commitSwitch(&GeneralSettings::showValueInMenuBar, on); });
    connect(pauseTyping_, &QCheckBox::toggled, this,
            [this](bool on) { commitSwitch(&GeneralSettings::typingPaused, on); });
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        model_.setLaunchAtLogin(on);
        // The login item as it is now, also when the change failed and nothing else changed.
        refresh();
    });
    connect(reveal, &QPushButton::clicked, this, [this] {
        clearOpenFailure();
        const auto& file = model_.store().url();
        FileDialogs::current().reveal(file, reportOpenFailure("No file manager could show {path}", file));
    });
    connect(openFolder, &QPushButton::clicked, this, [this] { openCSVFolder(); });
    connect(openLog, &QPushButton::clicked, this, [this] {
        clearOpenFailure();
        const auto file = AppLog::url();
        FileDialogs::current().open(file, reportOpenFailure("No application could open {path}", file));
    });

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config || field == AppModelField::saveError) {
            refresh();
        }
    });
    refresh();
}

void GeneralView::refresh()
{
    const GeneralSettings& general = model_.config().general;
    const QSignalBlocker blockShowValue(showValue_);
    const QSignalBlocker blockPause(pauseTyping_);
    const QSignalBlocker blockLogin(launchAtLogin_);
    showValue_->setChecked(general.showValueInMenuBar);
    pauseTyping_->setChecked(general.typingPaused);
    launchAtLogin_->setChecked(model_.launchAtLogin());

    const auto& error = model_.saveError();
    saveError_->setText(error ? QString::fromStdString(*error) : QString());
    saveErrorSection_->setRowVisible(saveError_, error.has_value());
}

void GeneralView::commitSwitch(bool GeneralSettings::*field, bool value)
{
    AppConfig copy = model_.config();
    copy.general.*field = value;
    model_.commit(std::move(copy));
}

void GeneralView::openCSVFolder()
{
    clearOpenFailure();
    const auto folder = CSVLogger::defaultFolder(model_.engine().platform().folders());
    // Opened anyway when it cannot be made: the file manager then says what is wrong.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    FileDialogs::current().open(folder, reportOpenFailure("No application could open {path}", folder));
}

void GeneralView::clearOpenFailure()
{
    files_->setRowVisible(openFailure_, false);
    openFailure_->clear();
}

std::function<void()> GeneralView::reportOpenFailure(std::string_view message, const std::filesystem::path& path)
{
    // The desktop answers later, maybe after this pane has gone. A path that is not there
    // cannot be opened by hand either, so nothing is said about it.
    return [view = QPointer(this), text = locText(message, {{"path", path.string()}}), path] {
        std::error_code missing;
        if (view && std::filesystem::exists(path, missing)) {
            view->openFailure_->setText(text);
            view->files_->setRowVisible(view->openFailure_, true);
        }
    };
}

} // namespace tavro
