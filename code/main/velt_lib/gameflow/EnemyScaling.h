#pragma once
// Enemies carry no fixed strength: as a location is entered, every enemy not yet scaled gets life, damage,
// fight skill and an energy type from the level the player's progress gives, times its definition's
// "charFactors". Enemies of one definition file share a property set per location; a "once" definition keeps
// its set for the whole game.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Enemy;
class Location;
class Mine;
class ParconCursor;
class ParconWriter;
struct ParconList;

struct EnemyProps {
    std::string file;  // the enemy's definition file: the key of the set
    bool once = false;
    float hp = 0;
    float damMin = 0, damMax = 0;
    float fight = 0;
    uint32_t energy = 0;  // "en1", "en2" or "en3"
    float enDamInc = 1.0f;

    void ApplyTo(Enemy& enemy) const;
};

class EnemyScaling {
public:
    // Scales the location's enemies and mines for the experience and the share of locations visited; the
    // total experience value of the enemies scaled now.
    int ScaleEnemies(Location& location, int32_t experience, float visited);
    // One enemy with the base values of its weapon's class; its experience value, 0 when already scaled.
    int ScaleEnemy(Enemy& enemy, float hp, float damage, float fight, float enDamInc);
    // The mine's damage range from the hit class's damage; a mine whose range came back from a save keeps it.
    void ScaleMine(Mine& mine, float damage);

    // The working set of the file (any case), else the kept one, which joins the working sets with an energy
    // type drawn anew; null when neither has it.
    EnemyProps* Find(const char* file);
    void Add(std::unique_ptr<EnemyProps> props);
    // The working sets with "once" are kept (unless one of the file is); the others go.
    void Commit();
    void ClearWorking() { working.clear(); }
    void ClearKept() { kept.clear(); }
    const std::vector<std::shared_ptr<EnemyProps>>& Kept() const { return kept; }
    // The kept sets of a loaded game (sorted by file, any case, each file once).
    void SetKept(std::vector<std::shared_ptr<EnemyProps>> sets) { kept = std::move(sets); }
    // The save's "enemyProp" section: the kept sets (nothing without one). kept (when given) receives the sets
    // as the text reads back.
    void WriteKept(ParconWriter& writer, std::vector<EnemyProps>* kept = nullptr) const;
    // An "enemyProp" section as read: the sets naming a file, in the file's order.
    static std::vector<EnemyProps> ReadKept(ParconCursor& list);
    // The kept sets become copies of these, sorted by file (a file met twice: the first).
    void RestoreKept(const std::vector<EnemyProps>& sets);

    // "enemyCharIncr" (one value: the largest, from 0; two: the least and the largest) and "energyDamIncr" of
    // a configuration file's root; a line whose values are no numbers from 0 to 10 leaves what was set.
    void ReadConfig(const ParconList* root);

    // How much the level grows over the player's: from the least with nothing visited to the largest with
    // every game location; the energy weapons' damage grows by up to energyDamIncr the same way.
    float charIncrMin = 0, charIncrMax = 0, energyDamIncr = 0;

private:
    // Both sorted by file, any case; a kept set found again is the same object in both.
    std::vector<std::shared_ptr<EnemyProps>> working, kept;
};
extern EnemyScaling enemyScaling;

// The row of the enemies' kept sets' section of a save, "enemyProp".
void RegisterEnemyScalingSection();
