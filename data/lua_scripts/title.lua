-- The title screen: the forge at night with its fire, the name of the game, an ember flying a camera
-- path round the chimney, the music, and a ring of the hammer when the player begins.

-- A localised text; the key itself when the texts do not have it.
function Text(key)
    local text = LocalText(key)
    if text then
        return text
    end
    return key
end

-- Where the player is: "title" until the start, then "yard" (the yard and the path beyond it).
game = {mode = "title"}

title = {
    shown = {},         -- which lines the sequence has shown so far
    emberFrom = nil,    -- when the ember's flight began
}

-- The ember's flight: key points round the chimney in screen pixels (y up, from the bottom left), a
-- closed loop the camera path smooths into a spline.
function StartFlyOver()
    CamPathInit()
    local points = {
        {x = 815, y = 330}, {x = 760, y = 420}, {x = 620, y = 450}, {x = 470, y = 420},
        {x = 520, y = 320}, {x = 690, y = 280},
    }
    local i = 1
    while points[i] do
        CamPathAddPoint({x = points[i].x, y = points[i].y, z = 0}, {x = 0, y = 0, z = 1})
        i = i + 1
    end
    CamPathCompile()
    title.emberFrom = currentTime
    CamPathStart(currentTime / (flyOverStep or 2))
end

-- The apprentice stands at the forge's door, idle: a figure of the title's stage (the location the title's
-- background loads, whose ground is not drawn), seen by the picture's own camera from 2000 units away, on
-- the stage's ground where the door's threshold lies in the picture, in front of the forge's wall.
function StandApprentice()
    CameraEnable(0)
    -- The point of the door's threshold (668 across, 650 pixels down the 1024 x 768 picture, which fills the
    -- screen) where the figure stands, 870 units from the eye: in front of the door and the wall (their layers
    -- lie 920 and 946 units away), behind the yard's ground before them (750 and nearer). The frame's camera
    -- spans 45 degrees of width for every height of the screen (60 at 1024 x 768) of a view the size of the
    -- screen; shown whole, the picture widens that view to its own size from the screen's top left: the eye's
    -- axis and the pixels a unit of the stage spans follow from the two sizes.
    local width, height = ScreenWidth(), ScreenHeight()
    local focal = width * width / 2048 / tan(width * 45 / height / 2)
    local axisX, axisY = width - width * width / 2048, height - height * height / 1536
    local distance = 870
    local x = (668 * width / 1024 - axisX) * distance / focal
    local drop = (650 * height / 768 - axisY) * distance / focal
    -- The stage's ground is level at 0: the camera stands as high above it as the threshold lies below the
    -- eye's axis.
    CameraPosDir({x = 0, y = drop, z = 2000}, {x = 0, y = 0, z = -1})
    title.apprentice = CreateObject("data\\objects\\title_apprentice.actor")
    -- Its height in the picture whatever the screen's size: a unit of the stage spans width / 2 / tan(30)
    -- pixels per 870 units at 1024 x 768 seen whole, as many as the screen's share of the picture.
    go(title.apprentice, "scale", 0.48 * width / 2 / tan(30) / focal)
    go(title.apprentice, "place", {x = x, y = 0, z = 2000 - distance})
    go(title.apprentice, "vDir", {x = -0.35, y = 0, z = 1})
end

function StartTitle()
    -- The music from the first moment: the stage loads under it.
    PlayMusic("data\\music\\title.ogg", -1, musicVolume or 100)
    TitleScene()
    CreateTask("TitleSequence")
end

-- The title's night: the stage, the apprentice at the door, the fonts, the fire and the ember's flight.
function TitleScene()
    title.menuShown = nil
    BkgLoad("data\\bkg\\title.txt")
    -- The 1024 x 768 picture is shown whole on any screen: on a smaller one it is scaled down, not cut.
    BkgSetViewport(0, 0, 1024, 768)
    -- The stage is played, not edited: a click on it must not pick up the apprentice.
    TerrainEnableEditor(0)
    StandApprentice()
    title.bigFont = CreateFont("data\\fonts\\forge_big.tga", forgeFontChars)
    title.smallFont = CreateFont("data\\fonts\\forge_small.tga", forgeFontChars)
    title.flame = CreateSprite("data\\bitmap\\title\\flame0,data\\bitmap\\title\\flame1,data\\bitmap\\title\\flame2,data\\bitmap\\title\\flame3")
    title.spark = CreateSprite("data\\bitmap\\title\\spark")
    -- A sprite's frames are read with the other textures waiting, here and now.
    ReloadAllTextures()
    StartFlyOver()
end

-- The title's night goes: its picture is freed and the background's view is the whole screen again, for the
-- location's camera and its picking that follow.
function FreeTitleScene()
    WholeSceneView()
    BkgFree()
end

-- The location's view over the whole screen: the whole of the camera's reference screen, which is the screen's
-- size when the title's background loaded and keeps that size when the window's size changes since (a view
-- of the new screen's pixels would show a corner of it, or more than all). A view of zeros shows all of it.
function WholeSceneView()
    BkgSetViewport(0, 0, 0, 0)
end

-- What the player sees come in, one line after another, then the start menu.
function TitleSequence()
    WAIT(0.5)
    title.shown.name = 1
    WAIT(0.75)
    title.shown.tagline = 1
    WAIT(0.75)
    title.shown.prompt = 1
    EndTask()
end

-- The player begins a new game: the hammer rings, and after the intro the apprentice walks into the forge
-- yard.
function TitleBegin()
    NewGame()
end

function Update()
    if game.mode == "yard" then
        YardUpdate()
        MenuUpdate()
        return
    end
    if game.mode == "intro" then
        MenuUpdate()
        return
    end
    if menu.ending then
        EndingUpdate()
        return
    end
    if title.menuShown then
        ProfileEditUpdate()
        return
    end
    -- Before the menu is up, Esc leaves at once; the menu asks first.
    if KbdStruck("esc") then
        Exit()
    end
    -- The prompt's key brings the start menu; the same key must not also press its first button.
    if title.shown.prompt and (KbdStruck("enter") or KbdStruck("space") or MouseStruck("lbutton")) then
        ShowStartMenu()
        KbdReset()
        MouseReset()
    end
end

-- A line of text centred across the screen at height y (from the bottom).
function DrawCentred(font, y, colour, text)
    local x = (ScreenWidth() - GetTextWidth(font, 0, text)) / 2
    DrawText(font, {x = floor(x), y = y, z = 0}, colour, text)
end

-- The sprite's frame drawn as a w x h rectangle with its bottom-left corner at x, y.
function DrawSprite(sprite, frame, x, y, w, h, colour)
    SprSetCurrentFrame(sprite, frame)
    DrawRectangle({x = x, y = y, z = 0}, w, h, colour)
end

function Render()
    if game.mode == "yard" then
        YardRender()
        MenuRender()
        return
    end
    if game.mode == "intro" then
        MenuRender()
        return
    end
    local height = ScreenHeight()
    -- The picture and the ember's flight are laid out on the 1024 x 768 design screen, scaled to this one.
    local sx, sy = ScreenWidth() / 1024, height / 768
    HUDBegin()
    SetBlending("sa 1-sa")
    -- The forge's fire in its door: the background's door stands 650 pixels down the 768 of the picture.
    DrawSprite(title.flame, mod(floor(currentTime * 10), 4), floor(698 * sx), floor((768 - 650) * sy), floor(64 * sx),
               floor(80 * sy), RGBA(1, 1, 1, 0.9))
    local ember = CamPathGetPos(currentTime / (flyOverStep or 2))
    if ember then
        SetBlending("sa 1")
        DrawSprite(title.spark, 0, floor(ember.x * sx) - 8, floor(ember.y * sy) - 8, 16, 16, RGBA(1, 0.9, 0.6))
        SetBlending("sa 1-sa")
    end
    SprSetCurrentFrame()
    if title.shown.prompt and not title.menuShown and mod(floor(currentTime * 2), 2) == 0 then
        DrawCentred(title.smallFont, floor(80 * sy), RGBA(1, 1, 1), Text("title.prompt"))
    end
    -- The name and the line under it above the start menu's frame (its top 252 pixels down the design screen).
    if menu.ending then
        EndingRender()
    elseif title.shown.name then
        DrawCentred(title.bigFont, height - floor(150 * sy), RGBA(1, 0.78, 0.35), Text("title.name"))
    end
    -- The line under the name lies where the options window's top stands: hidden while it is up, as the
    -- window would cut it at a small screen, where the letters keep their size.
    if title.shown.tagline and not menu.ending and not GUIVisible("options") then
        DrawCentred(title.smallFont, height - floor(200 * sy), RGBA(0.85, 0.85, 1), Text("title.tagline"))
    end
    -- The keys at the top right, clear of the hint line at the foot of the screen: the console writes its
    -- lines from the bottom left.
    local keys = Text("title.keys")
    local keysX = ScreenWidth() - 16 - GetTextWidth(title.smallFont, 0, keys)
    DrawText(title.smallFont, {x = floor(keysX), y = height - 16 - GetFontHeight(title.smallFont), z = 0},
             RGBA(0.6, 0.6, 0.7), keys)
    SetBlending("1 0")
    HUDEnd()
    -- The windows over all of it, and the load menu's picture of each save.
    MenuRender()
end
