#pragma once
// The sections of a saved game that the game's other owners keep (the travel and progress lists, the enemies'
// kept sets, the quests, the dialogs, the portals). Each section is one row, as the kinds of saved records are:
// its key, where it stands in the file and in the restore, the writer that writes it from the running game, the
// reader that stages it from a file without touching the running game, and the restore that hands the staged
// copy back to its owner. Each owner keeps its rows beside its data and registers them at start-up; the
// registered rows are the one table a save's sections are written, read and restored by.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ParconCursor;
class ParconWriter;

// What one section of a save holds once read (or written), apart from the running game. The owner's own type
// rides in a Staged<T>.
struct StagedSection {
    virtual ~StagedSection() = default;
};

template <class T>
struct Staged final : StagedSection {
    T value{};
};

// The staged value of the section, or null when there is none or it holds another type.
template <class T>
const T* StagedValue(const StagedSection* staged) {
    const auto* typed = dynamic_cast<const Staged<T>*>(staged);
    return typed ? &typed->value : nullptr;
}

// The staged value of the section, made empty when there is none yet (or one of another type).
template <class T>
T& StageValue(std::unique_ptr<StagedSection>& staged) {
    if (!dynamic_cast<Staged<T>*>(staged.get())) staged = std::make_unique<Staged<T>>();
    return static_cast<Staged<T>*>(staged.get())->value;
}

// The staged value as an owner restores it: none staged is the empty value (the owner forgets its own).
template <class T>
const T& StagedOrEmpty(const StagedSection* staged) {
    static const T kEmpty{};
    const T* value = StagedValue<T>(staged);
    return value ? *value : kEmpty;
}

// One section kind.
struct SaveSectionKind {
    std::string_view key;  // the key of its top-level list, compared exactly
    int writeOrder;        // its place in the file, lowest first
    int restoreOrder;      // its place in the restore, lowest first
    // Writes the owner's section as the running game holds it (nothing when it has nothing to keep). When kept
    // is given, it receives what a read of the text just written would stage (null: nothing written), made
    // from the owner's data as the text reads back, not from the text.
    void (*write)(ParconWriter& writer, std::unique_ptr<StagedSection>* kept);
    // Reads one list of the key into staged (null when the key is met first): a list given again adds to it or
    // replaces it, as the owner's data wants.
    void (*read)(std::unique_ptr<StagedSection>& staged, ParconCursor& list);
    // Hands the staged section back to its owner once the whole save has been read and checked; null: the save
    // holds none, and the owner keeps nothing of its own.
    void (*restore)(const StagedSection* staged);
};

// Registers kinds: the rows of an owner's sections (a key registered again takes the new row). The game's own
// owners register theirs the first time the table is asked for (RegisterGameSaveSections).
void RegisterSaveSections(std::span<const SaveSectionKind> kinds);
// The registered kinds in the order of the file.
std::span<const SaveSectionKind> RegisteredSaveSections();
// The rows of the game's owners: the available and visited locations, the enemies' kept sets, the quests, the
// dialogs, the portals.
void RegisterGameSaveSections();

// The owners' sections of a save as read or written, staged by key.
class SaveSections {
public:
    SaveSections();
    ~SaveSections();
    SaveSections(SaveSections&&) noexcept;
    SaveSections& operator=(SaveSections&&) noexcept;

    // The staged section of that key, or null.
    const StagedSection* Find(std::string_view key) const;
    // Its value (the empty value when none is staged).
    template <class T>
    const T& Get(std::string_view key) const {
        return StagedOrEmpty<T>(Find(key));
    }
    // Its value to fill, made empty when none is staged yet.
    template <class T>
    T& Stage(std::string_view key) {
        return StageValue<T>(Slot(key));
    }
    // A list of a save to the reader of its key's row; false (nothing staged) when no row is named key.
    bool Read(const char* key, ParconCursor& list);

private:
    std::unique_ptr<StagedSection>& Slot(std::string_view key);
    friend void WriteSaveSections(ParconWriter& writer, SaveSections* kept);

    std::vector<std::pair<std::string, std::unique_ptr<StagedSection>>> staged;
};

// Every registered section as the running game holds it, in the file's order; kept (when given) receives what
// a read of the text written would stage.
void WriteSaveSections(ParconWriter& writer, SaveSections* kept = nullptr);
// Every registered section back to its owner, in the restore's order (a section the save lacks: none).
void RestoreSaveSections(const SaveSections& sections);
