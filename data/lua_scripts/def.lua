-- The game's macros: a call of one at the start of a line becomes its body on that line.

-- Inside a task: waits the given number of seconds while the game runs on.
function WAIT(seconds)
local waitUntil = currentTime + !seconds
while currentTime < waitUntil do NextTask() end
endf

-- Inside a task: waits until the condition holds.
function WAIT_FOR(condition)
while not (!condition) do NextTask() end
endf
