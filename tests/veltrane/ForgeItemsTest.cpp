// The sample game's items as the apprentice meets them: every item that can lie in his pack has a picture of
// its own there and a model of its own on the ground, and both files are in the game's data.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "TitlePicture.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// A game path ("data\models\x.mdl") as a path of the repository's data.
fs::path DataPath(std::string gamePath) {
    for (char& c : gamePath)
        if (c == '\\') c = '/';
    return title::GameData().parent_path() / gamePath;
}

TEST(ForgeItemsTest, EveryItemOfThePackHasItsOwnPictureAndModel) {
    std::map<std::string, std::string> modelOwner, pictureOwner;
    int items = 0;
    for (const auto& entry : fs::directory_iterator(title::GameData() / "items")) {
        const std::string text = ScratchDirectory::Read(entry.path().string());
        if (text.find("(guiObject") == std::string::npos) continue;  // not an item of the pack (the hound's bite)
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++items;
        std::smatch model, picture;
        ASSERT_TRUE(std::regex_search(text, model, std::regex("\\(model \"([^\"]+)\"\\)")));
        ASSERT_TRUE(std::regex_search(text, picture, std::regex("\\(guiObject[^]*?\\(fileName \"([^\"]+)\"\\)")))
            << "no picture in the pack";
        EXPECT_TRUE(fs::exists(DataPath(model[1]))) << model[1];
        const title::BitmapPtr bitmap = title::LoadRgb(DataPath(picture[1].str() + ".tga").c_str());
        EXPECT_TRUE(bitmap) << picture[1];
        const auto [modelAt, newModel] = modelOwner.emplace(model[1], name);
        EXPECT_TRUE(newModel) << "the model of " << modelAt->second;
        const auto [pictureAt, newPicture] = pictureOwner.emplace(picture[1], name);
        EXPECT_TRUE(newPicture) << "the picture of " << pictureAt->second;
    }
    EXPECT_GE(items, 6);
}

}  // namespace
