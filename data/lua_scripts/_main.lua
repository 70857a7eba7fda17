-- The sample game's main script. The engine calls Update once per frame and Render once per drawn frame.

function Update()
end

function Render()
end
