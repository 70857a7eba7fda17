-- The sample game's main script. The engine runs it once at start, then calls Update once per frame and
-- Render once per drawn frame.

print("Veltrane sample game: scripts are running.")

function Update()
end

function Render()
end
