// The preview's pictures, painted in code: one stylised scene per map (sky, walls, a doorway,
// crates, floor) and a first-person rifle with a glove. Nothing is loaded from files.

type Ctx = CanvasRenderingContext2D;

interface ScenePalette {
  sky: [string, string];
  wall: string;
  wallShade: string;
  trim: string;
  floor: [string, string];
  crate: string;
  accent: string;
}

// Mirage, Dust 2, Inferno, Anubis, Nuke.
const PALETTES: ScenePalette[] = [
  { sky: ["#8fc3e8", "#e9d9b8"], wall: "#d8b987", wallShade: "#b8925e", trim: "#8a6a45", floor: ["#c9a877", "#9c7b50"], crate: "#7a5a36", accent: "#3f7fa6" },
  { sky: ["#9cc7e0", "#f1dfb5"], wall: "#dcc08f", wallShade: "#c09b63", trim: "#97764a", floor: ["#d2b47f", "#a88656"], crate: "#6d5431", accent: "#4a6f3a" },
  { sky: ["#a9c4d9", "#ead8c0"], wall: "#c9a07a", wallShade: "#a8795a", trim: "#6f4a35", floor: ["#9a8f84", "#6f655c"], crate: "#5c3d28", accent: "#9b3b2e" },
  { sky: ["#88b9da", "#f3e3c1"], wall: "#e3cf9f", wallShade: "#c3a96f", trim: "#3c6f74", floor: ["#d8c393", "#ae9666"], crate: "#705936", accent: "#2c8c8a" },
  { sky: ["#b9c9d6", "#e4e8ea"], wall: "#b7bcc0", wallShade: "#8f969b", trim: "#5c6469", floor: ["#8d9499", "#61686d"], crate: "#3f6b4a", accent: "#d9a23a" },
];

/** Paints scene `index` (0–4) into a w × h area at the origin. */
export function paintScene(ctx: Ctx, index: number, w: number, h: number) {
  const p = PALETTES[Math.min(Math.max(0, index), PALETTES.length - 1)];
  const horizon = h * 0.56;

  const sky = ctx.createLinearGradient(0, 0, 0, horizon);
  sky.addColorStop(0, p.sky[0]);
  sky.addColorStop(1, p.sky[1]);
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, w, horizon);

  const floor = ctx.createLinearGradient(0, horizon, 0, h);
  floor.addColorStop(0, p.floor[0]);
  floor.addColorStop(1, p.floor[1]);
  ctx.fillStyle = floor;
  ctx.fillRect(0, horizon, w, h - horizon);

  // Floor tiles converging to the vanishing point.
  ctx.strokeStyle = "rgba(0,0,0,0.08)";
  ctx.lineWidth = 1;
  for (let i = -8; i <= 8; i++) {
    ctx.beginPath();
    ctx.moveTo(w / 2 + i * w * 0.02, horizon);
    ctx.lineTo(w / 2 + i * w * 0.16, h);
    ctx.stroke();
  }

  // Side walls in perspective.
  const wall = (x0: number, x1: number, top0: number, top1: number, color: string) => {
    ctx.fillStyle = color;
    ctx.beginPath();
    ctx.moveTo(x0, top0);
    ctx.lineTo(x1, top1);
    ctx.lineTo(x1, horizon + (h - horizon) * 0.05);
    ctx.lineTo(x0, h);
    ctx.closePath();
    ctx.fill();
  };
  wall(0, w * 0.28, 0, h * 0.22, p.wallShade);
  wall(w, w * 0.72, 0, h * 0.22, p.wall);

  // Far wall with a doorway; index varies the opening so each map reads differently.
  const farTop = h * 0.22 + index * h * 0.015;
  ctx.fillStyle = p.wall;
  ctx.fillRect(w * 0.28, farTop, w * 0.44, horizon + (h - horizon) * 0.05 - farTop);
  ctx.fillStyle = p.trim;
  ctx.fillRect(w * 0.28, farTop, w * 0.44, h * 0.018);
  const doorW = w * (0.1 + (index % 3) * 0.02);
  const doorX = w * 0.5 - doorW / 2 + (index - 2) * w * 0.03;
  const doorTop = farTop + h * 0.08;
  ctx.fillStyle = "rgba(20,16,12,0.78)";
  ctx.beginPath();
  ctx.moveTo(doorX, horizon + (h - horizon) * 0.05);
  ctx.lineTo(doorX, doorTop + doorW * 0.5);
  ctx.arc(doorX + doorW / 2, doorTop + doorW * 0.5, doorW / 2, Math.PI, 0);
  ctx.lineTo(doorX + doorW, horizon + (h - horizon) * 0.05);
  ctx.closePath();
  ctx.fill();

  // Windows or vents on the walls, and an accent banner.
  ctx.fillStyle = "rgba(0,0,0,0.22)";
  for (let i = 0; i < 3; i++) ctx.fillRect(w * (0.31 + i * 0.03), farTop + h * 0.06, w * 0.018, h * 0.05);
  ctx.fillStyle = p.accent;
  ctx.fillRect(w * 0.62, farTop + h * 0.05, w * 0.05, h * 0.12);

  // Crates.
  const crate = (x: number, y: number, s: number) => {
    ctx.fillStyle = p.crate;
    ctx.fillRect(x, y, s, s);
    ctx.strokeStyle = "rgba(0,0,0,0.35)";
    ctx.lineWidth = Math.max(1, s * 0.04);
    ctx.strokeRect(x, y, s, s);
    ctx.beginPath();
    ctx.moveTo(x, y);
    ctx.lineTo(x + s, y + s);
    ctx.moveTo(x + s, y);
    ctx.lineTo(x, y + s);
    ctx.stroke();
  };
  crate(w * 0.2, h * 0.62, h * 0.16);
  crate(w * 0.2 + h * 0.04, h * 0.5, h * 0.12);
  if (index % 2 === 0) crate(w * 0.64, h * 0.58, h * 0.1);

  // A soft vignette.
  const v = ctx.createRadialGradient(w / 2, h / 2, h * 0.3, w / 2, h / 2, w * 0.7);
  v.addColorStop(0, "rgba(0,0,0,0)");
  v.addColorStop(1, "rgba(0,0,0,0.28)");
  ctx.fillStyle = v;
  ctx.fillRect(0, 0, w, h);
}

/** Paints the first-person rifle (right-handed) into a 740 × 455 box scaled to w × h. */
export function paintWeapon(ctx: Ctx, w: number, h: number) {
  ctx.save();
  ctx.scale(w / 740, h / 455);
  // Barrel and handguard run from the lower right towards the centre.
  const metal = ctx.createLinearGradient(0, 120, 0, 330);
  metal.addColorStop(0, "#4b5157");
  metal.addColorStop(1, "#1d2125");
  ctx.fillStyle = metal;
  ctx.beginPath();
  ctx.moveTo(40, 150);
  ctx.lineTo(120, 128);
  ctx.lineTo(470, 210);
  ctx.lineTo(740, 250);
  ctx.lineTo(740, 455);
  ctx.lineTo(560, 455);
  ctx.lineTo(330, 300);
  ctx.lineTo(60, 190);
  ctx.closePath();
  ctx.fill();
  // Muzzle.
  ctx.fillStyle = "#15181b";
  ctx.beginPath();
  ctx.moveTo(20, 150);
  ctx.lineTo(60, 138);
  ctx.lineTo(70, 176);
  ctx.lineTo(30, 186);
  ctx.closePath();
  ctx.fill();
  // Wooden handguard.
  ctx.fillStyle = "#8a5a2e";
  ctx.beginPath();
  ctx.moveTo(170, 170);
  ctx.lineTo(420, 225);
  ctx.lineTo(400, 290);
  ctx.lineTo(180, 215);
  ctx.closePath();
  ctx.fill();
  // Sight.
  ctx.fillStyle = "#2a2f33";
  ctx.fillRect(430, 160, 110, 40);
  ctx.fillRect(455, 140, 20, 24);
  // Magazine.
  ctx.fillStyle = "#24282c";
  ctx.beginPath();
  ctx.moveTo(480, 280);
  ctx.lineTo(560, 300);
  ctx.lineTo(520, 455);
  ctx.lineTo(430, 455);
  ctx.closePath();
  ctx.fill();
  // Glove on the handguard.
  ctx.fillStyle = "#3b3f2f";
  ctx.beginPath();
  ctx.ellipse(300, 265, 95, 55, -0.25, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = "#4a4f3b";
  for (let i = 0; i < 4; i++) {
    ctx.beginPath();
    ctx.ellipse(240 + i * 34, 222 + i * 8, 16, 26, -0.3, 0, Math.PI * 2);
    ctx.fill();
  }
  // Sleeve.
  ctx.fillStyle = "#2f3a4a";
  ctx.beginPath();
  ctx.moveTo(300, 300);
  ctx.lineTo(420, 330);
  ctx.lineTo(380, 455);
  ctx.lineTo(220, 455);
  ctx.closePath();
  ctx.fill();
  // Highlights.
  ctx.strokeStyle = "rgba(255,255,255,0.12)";
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.moveTo(120, 132);
  ctx.lineTo(470, 214);
  ctx.stroke();
  ctx.restore();
}
