-- The sample game's main script. The engine runs it once at start, then calls Update once per frame and
-- Render once per drawn frame; script tasks run after Update, each on a stack of its own.

print("Veltrane sample game: scripts are running.")

-- A task gives control back every frame and carries on where it left off; a task function that returns
-- starts again from the top, so this one ends itself.
function Greeter()
    while currentTime < 2 do
        NextTask()
    end
    print("A script task waited two seconds while the game ran on (frame step " .. frameCount .. ").")
    EndTask()
end

CreateTask("Greeter")

function Update()
end

function Render()
end
