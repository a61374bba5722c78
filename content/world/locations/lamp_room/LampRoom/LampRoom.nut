// The great lamp of "The Lamp Room": the beam turns once every ten seconds, its light
// breathes between warm and white every five, and a spark rides the tip of the beam's
// right-hand half.
class LampRoom {
  level = null;
  time = 0.0;
  turnDegreesPerSecond = 36.0;
  breathDegreesPerSecond = 72.0;
  sparkDistance = 380.0;
  spark = "locations/lamp_room/LampRoom/spark.png";

  constructor(board) {
    level = board;
  }

  function onUpdate(dt) {
    time += dt;
    local angle = time * turnDegreesPerSecond;
    level.setAngle("beam", angle);
    local breath = (sin(time * breathDegreesPerSecond) + 1.0) * 0.5;
    level.setColor("beam", Color(255, 220 + castf2i(35 * breath), 150 + castf2i(105 * breath), 255));
    local centre = level.getPos("beam");
    level.clearImages();
    level.drawImage(spark, Vec3(centre.x + sparkDistance * cos(angle), centre.y + sparkDistance * sin(angle), 0));
  }
}
