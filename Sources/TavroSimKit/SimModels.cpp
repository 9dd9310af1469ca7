/*
 * Creates the simulated instruments and finds one by its id. The list in all() is the single
 * registry: named() searches a fresh copy of it, so a model added there can be found by name at
 * once, and the caller owns what it gets.
 */
#include "TavroSimKit/SimModels.hpp"

#include "TavroSimKit/ANDSim.hpp"
#include "TavroSimKit/GenericSim.hpp"
#include "TavroSimKit/KernSim.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/MitutoyoSim.hpp"
#include "TavroSimKit/OhausSim.hpp"
#include "TavroSimKit/PHSim.hpp"
#include "TavroSimKit/PMSim.hpp"
#include "TavroSimKit/RadwagSim.hpp"
#include "TavroSimKit/SartoriusSim.hpp"
#include "TavroSimKit/ScannerSim.hpp"
#include "TavroSimKit/ToledoSim.hpp"
#include "TavroSimKit/UWaveSim.hpp"

namespace tavro::SimModels {

std::vector<std::unique_ptr<SimModel>> all()
{
    // Filled by push_back because an initializer list would have to copy its elements, which
    // unique_ptr does not allow.
    std::vector<std::unique_ptr<SimModel>> models;
    models.push_back(std::make_unique<GenericSim>());
    models.push_back(std::make_unique<MTSICSSim>());
    models.push_back(std::make_unique<PMSim>());
    models.push_back(std::make_unique<ToledoSim>());
    models.push_back(std::make_unique<SartoriusSim>(false));
    models.push_back(std::make_unique<SartoriusSim>(true));
    models.push_back(std::make_unique<OhausSim>(false));
    models.push_back(std::make_unique<OhausSim>(true));
    models.push_back(std::make_unique<KernSim>());
    models.push_back(std::make_unique<ANDSim>());
    models.push_back(std::make_unique<RadwagSim>());
    models.push_back(std::make_unique<MitutoyoSim>());
    models.push_back(std::make_unique<UWaveSim>());
    models.push_back(std::make_unique<PHSim>());
    models.push_back(std::make_unique<ScannerSim>());
    return models;
}

std::unique_ptr<SimModel> named(std::string_view id)
{
    for (auto& model : all()) {
        if (model->id() == id) {
            // The loop variable is a reference into the temporary list, so ownership has to be
            // moved out explicitly; the other models are destroyed with the list.
            return std::move(model);
        }
    }
    return nullptr;
}

} // namespace tavro::SimModels
