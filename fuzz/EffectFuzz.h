#pragma once
// What the effect fuzz targets share: a scratch folder of their own as the working folder (effect files
// are read from the game's files), a location with a light manager and an effect list, and the run of an
// effect: started, then a hundred updates and drawing passes.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectEntries.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "objects/SceneObject.h"
#include "platform/files/PathResolver.h"

struct EffectFuzzWorld {
    EffectFuzzWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-fxfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) std::filesystem::current_path(pattern);
        pathResolver.ForgetAll();
        objectEffectHooks.newEffectList = NewEffectList;
        objectEffectHooks.resumeFx = ResumeSavedFx;
        location.ObjectLighting().SetManager(&lights);
        SetCurrentLocation(&location);
        frameClock.actFrameTime = 0.033;
    }
    // The files' names stay the same from run to run, so the path cache is told only of new ones.
    static void Write(const std::string& name, const std::string& text) {
        const bool known = std::filesystem::exists(name);
        std::ofstream(name, std::ios::binary) << text;
        if (!known) pathResolver.ForgetAll();
    }
    FxList& List() { return *EffectsOf(&location); }
    // A hundred frames of the list, with every drawing pass over the effects it finds visible.
    void Run() {
        for (int i = 0; i < 100; ++i) {
            List().Update();
            std::vector<SceneObject*> visible;
            List().CollectVisible(visible, Vector3{});
            for (int pass = 0; pass < 3; ++pass)
                for (SceneObject* effect : visible) effect->Render(pass, i % 7 == 0 ? 0xFF00FF00 : 0);
        }
        List().Clear();
    }

    LightManager lights;
    Location location;
};
