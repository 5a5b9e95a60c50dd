-- The reference workload in LOVE 11.4: the same page, sprites and tweens.
--   love bench/window/love PAGE.png "x,y,w,h;..." FRAMES
local socket = require("socket")
local img, quads, frames
function love.load(args)
  -- LOVE's own file system reads only inside the game folder.
  local f = assert(io.open(args[1], "rb"))
  img = love.graphics.newImage(love.filesystem.newFileData(f:read("*a"), "page.png"))
  f:close()
  quads = {}
  for x, y, w, h in string.gmatch(args[2], "(%d+),(%d+),(%d+),(%d+)") do
    quads[#quads + 1] = love.graphics.newQuad(tonumber(x), tonumber(y), tonumber(w), tonumber(h), img:getDimensions())
  end
  frames = tonumber(args[3])
end
local ppu, size = 720 / 6.4, 64
local function pingpong(t, dur)
  local u = (t / dur) % 2
  if u > 1 then u = 2 - u end
  return 0.5 * (1 - math.cos(u * math.pi))
end
-- Every frame is 1/60 s of animation, however long it took, as in the other two.
local frame = 0
function love.draw()
  local t = frame / 60
  frame = frame + 1
  love.graphics.clear(222 / 255, 242 / 255, 1)
  for i = 0, 59 do
    local x, y, s = -4.95 + (i % 10) * 1.1, -2.5 + math.floor(i / 10), 1
    if i < 40 then
      local dur = 0.8 + 0.1 * (i % 5)
      local k = pingpong(t, dur)
      x, y = x + 0.45 * k, y + 0.3 * k
      s = 1 + 0.4 * pingpong(t, dur * 1.3)
    end
    local q = quads[i % #quads + 1]
    local _, _, qw, qh = q:getViewport()
    love.graphics.draw(img, q, 640 + x * ppu, 360 - y * ppu, 0, size * s / qw, size * s / qh, qw / 2, qh / 2)
  end
end
-- The standard loop without its 1 ms sleep, and a frame count.
function love.run()
  love.load(love.arg.parseGameArguments(arg))
  love.timer.step()
  local n = 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.timer.step()
    love.graphics.origin()
    love.draw()
    love.graphics.present()
    n = n + 1
    if n == 1 then
      io.write(string.format("first-frame %.6f\n", socket.gettime()))
      io.flush()
    end
    if n >= frames then return 0 end
  end
end
