#pragma once
// Lua for the player scripts of the program's tests: a hand on the menus and a route of steps. The script it
// joins defines Input(line), which appends a line to the replay file.

namespace player_steps {

// Say(text) writes a line to the log; Click(x, y) presses and releases the left button a little later, as a
// hand clicks, at a point of the design screen. Step(wait, act) adds a step to the route: a condition to wait
// for, then what to do. RunSteps(limit), called every update, runs the next step once its wait holds and half
// a second has passed since the step before, and ends the program after limit seconds of game time, saying at
// which step.
constexpr const char* kLua = R"(
function Say(text)
    write(_STDERR, text .. "\n")
end
function Click(x, y)
    Input(format("0 move %d %d", x, y))
    Input("0.1 down left")
    Input("0.1 up left")
end
step = 0
at = 0
steps = {}
function Step(wait, act)
    tinsert(steps, {wait = wait, act = act})
end
function Always()
    return 1
end
function RunSteps(limit)
    local s = steps[step + 1]
    if s and currentTime >= at + 0.5 and s.wait() then
        step = step + 1
        at = currentTime
        s.act()
    end
    if currentTime > limit then
        Say("stopped at step " .. step)
        Exit()
    end
end
)";

}  // namespace player_steps
