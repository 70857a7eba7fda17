#pragma once
// Lists of effect class files that objects start on their events, each name holding one reference in the
// effect class cache for as long as it is listed.

#include <string>
#include <vector>

// Appends the class file when the effect class cache can provide it (taking one reference); a file that
// makes no effect is left out.
void AcquireEffectClass(std::vector<std::string>& list, const char* classFile);
// Every name gives its reference back; the list ends empty.
void ReleaseEffectClasses(std::vector<std::string>& list);
