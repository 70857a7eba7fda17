/*
 * Keeps one table of section rows, sorted by their place in the file, and runs the passes of a
 * saved game over it: writing the sections, staging a list that was read, and restoring what was
 * staged. Reads, writes and restores reach the table through Kinds(), which fills it on first use,
 * while registration goes straight to Table(). Between reading and restoring, the copies wait in a
 * SaveSections, found by key.
 */
#include "gameflow/WorldStateSections.h"

#include <algorithm>

#include "gameflow/Dialogs.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/Progress.h"
#include "gameflow/Quests.h"
#include "gameflow/Travel.h"

namespace {

// The registered kinds by their place in the file (of one place, the first registered first).
std::vector<SaveSectionKind>& Table() {
    static std::vector<SaveSectionKind> kinds;
    return kinds;
}

// The game's own owners register their rows once, before the table is first read.
const std::vector<SaveSectionKind>& Kinds() {
    // The comma expression lets a void call initialise a static, so it runs once. Registration
    // must not come back through here: re-entering a static's initialisation is undefined, which
    // is why RegisterSaveSections uses Table().
    static const bool registered = (RegisterGameSaveSections(), true);
    (void)registered;
    return Table();
}

}  // namespace

void RegisterSaveSections(std::span<const SaveSectionKind> kinds) {
    std::vector<SaveSectionKind>& table = Table();
    for (const SaveSectionKind& kind : kinds) {
        // Erased before the place is searched, so that a row registered again can move and the
        // iterator stays valid.
        std::erase_if(table, [&](const SaveSectionKind& known) { return known.key == kind.key; });
        const auto at =
            std::upper_bound(table.begin(), table.end(), kind.writeOrder,
                             [](int order, const SaveSectionKind& known) { return order < known.writeOrder; });
        table.insert(at, kind);
    }
}

std::span<const SaveSectionKind> RegisteredSaveSections() { return Kinds(); }

void RegisterGameSaveSections() {
    RegisterTravelSections();
    RegisterProgressSection();
    RegisterEnemyScalingSection();
    RegisterQuestSection();
    RegisterDialogSection();
}

SaveSections::SaveSections() = default;
SaveSections::~SaveSections() = default;
SaveSections::SaveSections(SaveSections&&) noexcept = default;
SaveSections& SaveSections::operator=(SaveSections&&) noexcept = default;

const StagedSection* SaveSections::Find(std::string_view key) const {
    for (const auto& [name, section] : staged)
        if (name == key) return section.get();
    return nullptr;
}

std::unique_ptr<StagedSection>& SaveSections::Slot(std::string_view key) {
    for (auto& [name, section] : staged)
        if (name == key) return section;
    // The reference points into the vector, so adding another key may invalidate it.
    return staged.emplace_back(std::string(key), nullptr).second;
}

bool SaveSections::Read(const char* key, ParconCursor& list) {
    if (!key) return false;
    for (const SaveSectionKind& kind : Kinds()) {
        if (kind.key != key) continue;
        kind.read(Slot(kind.key), list);
        return true;
    }
    return false;
}

void WriteSaveSections(ParconWriter& writer, SaveSections* kept) {
    for (const SaveSectionKind& kind : Kinds()) {
        if (!kept) {
            kind.write(writer, nullptr);
            continue;
        }
        std::unique_ptr<StagedSection> written;
        kind.write(writer, &written);
        // An owner that wrote nothing leaves no entry, and Find then answers null.
        if (written) kept->Slot(kind.key) = std::move(written);
    }
}

void RestoreSaveSections(const SaveSections& sections) {
    std::vector<const SaveSectionKind*> order;
    for (const SaveSectionKind& kind : Kinds()) order.push_back(&kind);
    std::stable_sort(order.begin(), order.end(), [](const SaveSectionKind* a, const SaveSectionKind* b) {
        return a->restoreOrder < b->restoreOrder;
    });
    // Owners without a staged section are called too, with null.
    for (const SaveSectionKind* kind : order) kind->restore(sections.Find(kind->key));
}
