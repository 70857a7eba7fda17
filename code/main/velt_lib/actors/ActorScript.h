#pragma once
// The actors' script methods, reached through "go". Each actor kind has a table of its own, searched
// first, then the Actor table, then MovingObject's and the rest of the object tree's:
//   Hero  -> heroScriptClass  -> actorScriptClass -> MovingObject ...
//   Enemy -> enemyScriptClass -> actorScriptClass -> ...
//   Npc   -> npcScriptClass   -> actorScriptClass -> ...
// RegisterActorMethods builds the Actor table and the three kinds' tables, empty. A kind's own methods are
// rows added to its table from its own file, after RegisterActorMethods, once:
//   void RegisterHeroMethods() {
//       static bool added = false;
//       if (added) return;
//       added = true;
//       ScriptClassRegistry::AddMethods(ActorKindScriptClass(kKindHero), kHeroMethods);
//   }
// The table is sorted again at its next lookup, so rows may come in any order.

#include <cstdint>

#include "script/ScriptClasses.h"

extern ScriptClass* actorScriptClass;
extern ScriptClass* heroScriptClass;
extern ScriptClass* enemyScriptClass;
extern ScriptClass* npcScriptClass;

// Builds the Actor table and the kinds' empty tables, once.
void RegisterActorMethods();

// The table of an actor kind by its kind bit (kKindHero, kKindEnemy, kKindNpc; kKindActor for Actor's own);
// null for another bit or before RegisterActorMethods.
ScriptClass* ActorKindScriptClass(uint32_t kindBit);
