#pragma once

#include "TavroCore/DeviceTemplate.hpp"
#include "TavroEngine/AutoDetect.hpp"
#include "TavroEngine/DetectionHit.hpp"

#include <functional>
#include <string>
#include <vector>

// Runs the add-device sheet's detections. Nothing the sheet does ends a detection: it goes
// on after the sheet has closed, even after the sheet is gone, so its reports go to
// callbacks that hold what they write and find out for themselves whether there is still
// a sheet to show it. A detection still running when the application object goes away is
// stopped then, so that no report is posted to an event loop that has ended.
namespace tavro::DetectionRunner {

// On the main thread, for each progress text, in order.
using OnProgress = std::function<void(std::string text)>;
// On the main thread once, after the last progress text, with the hits.
using OnFinished = std::function<void(std::vector<DetectionHit> hits)>;

// Starts AutoDetect::run() on a thread of its own and returns at once. Called on the thread
// of the QCoreApplication, which must exist. An empty capture makes real captures.
void start(std::string path, std::vector<DeviceTemplate> templates, bool tryOtherBauds, OnProgress onProgress,
           OnFinished onFinished, AutoDetect::Capture capture = {});

} // namespace tavro::DetectionRunner
