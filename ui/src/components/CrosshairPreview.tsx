// The crosshair preview: a generated scene, the weapon model and HUD, and the crosshair drawn
// to its parameters in the chosen aspect mode. CrosshairThumbnail draws the crosshair alone on
// a plain square (pro-player cards, dialogs). Both are plain canvases, redrawn synchronously
// on every change so a dragged slider updates within the same frame.
import { memo, useLayoutEffect, useRef } from "react";
import type { CrosshairParams } from "../lib/crosshair";
import {
  aspectMode, crosshairShape, FRAME_H, GAME_UNIT, hudLook, parseResolution, previewLayout, scenePicture,
  weaponPlacement, type AspectModeId, type CrosshairShape, type HudLook, type Rect,
} from "../lib/crosshairPreview";
import { DEFAULT_GAME_SETTINGS, type GameSettings } from "../lib/gameSettings";
import { paintScene, paintWeapon } from "../lib/previewArt";

type Ctx = CanvasRenderingContext2D;

/** Paints a crosshair shape; outlines first, in black at 92% opacity. */
export function paintCrosshair(ctx: Ctx, s: CrosshairShape) {
  ctx.save();
  ctx.lineCap = "butt";
  const strokeArms = (width: number) => {
    ctx.lineWidth = width;
    ctx.beginPath();
    for (const a of s.arms) {
      ctx.moveTo(a.x1, a.y1);
      ctx.lineTo(a.x2, a.y2);
    }
    ctx.stroke();
  };
  if (s.outlineExtra !== null) {
    ctx.globalAlpha = 0.92 * s.opacity;
    ctx.strokeStyle = "#000";
    ctx.fillStyle = "#000";
    ctx.lineCap = "square";
    strokeArms(s.lineWidth + s.outlineExtra);
    if (s.dot) {
      ctx.beginPath();
      ctx.arc(s.dot.x, s.dot.y, s.dot.r + s.outlineExtra / 2, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.lineCap = "butt";
  }
  ctx.globalAlpha = s.opacity;
  ctx.strokeStyle = s.color;
  ctx.fillStyle = s.color;
  strokeArms(s.lineWidth);
  if (s.dot) {
    ctx.beginPath();
    ctx.arc(s.dot.x, s.dot.y, s.dot.r, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.restore();
}

// Pictures are painted once per size and reused: a slider change only composites them.
const pictureCache = new Map<string, HTMLCanvasElement>();
function cachedPicture(key: string, w: number, h: number, paint: (ctx: Ctx) => void): HTMLCanvasElement {
  let c = pictureCache.get(key);
  if (!c) {
    c = document.createElement("canvas");
    c.width = Math.max(1, Math.round(w));
    c.height = Math.max(1, Math.round(h));
    paint(c.getContext("2d")!);
    pictureCache.set(key, c);
  }
  return c;
}

function paintHud(ctx: Ctx, g: Rect, look: HudLook, compactWidth: number) {
  const s = look.size * (g.h / 450);
  const panel = `rgba(0,0,0,${0.55 * look.backgroundOpacity})`;
  ctx.save();
  ctx.font = `600 ${Math.round(15 * s)}px Inter, "Segoe UI", sans-serif`;
  ctx.textBaseline = "middle";
  // Health and armour, bottom left.
  const hw = (look.compactHealth ? 120 : 170) * s;
  const hh = 30 * s;
  ctx.fillStyle = panel;
  ctx.fillRect(g.x + 10 * s, g.y + g.h - hh - 10 * s, hw, hh);
  ctx.fillStyle = look.color;
  ctx.fillText(look.compactHealth ? "+ 100" : "+ 100   ◈ 100", g.x + 18 * s, g.y + g.h - hh / 2 - 10 * s);
  // Ammo, bottom right.
  ctx.fillStyle = panel;
  ctx.fillRect(g.x + g.w - 130 * s, g.y + g.h - hh - 10 * s, 120 * s, hh);
  ctx.fillStyle = look.color;
  ctx.fillText("30 / 90", g.x + g.w - 118 * s, g.y + g.h - hh / 2 - 10 * s);
  // Radar, top left, with the bomb beneath it.
  const r = 62 * s * Math.min(1.6, look.radar * 0.7);
  ctx.fillStyle = `rgba(10,20,18,${0.45 + 0.3 * look.backgroundOpacity})`;
  ctx.fillRect(g.x + 10 * s, g.y + 10 * s, r * 2, r * 2);
  ctx.strokeStyle = look.color;
  ctx.lineWidth = Math.max(1, 1.5 * s);
  ctx.strokeRect(g.x + 10 * s, g.y + 10 * s, r * 2, r * 2);
  ctx.fillStyle = look.color;
  ctx.beginPath();
  ctx.arc(g.x + 10 * s + r, g.y + 10 * s + r, 4 * s, 0, Math.PI * 2);
  ctx.fill();
  if (look.bomb) {
    ctx.fillStyle = "#ff544f";
    ctx.fillRect(g.x + 10 * s, g.y + 16 * s + r * 2, 22 * s, 12 * s);
  }
  // Loadout icons along the right edge.
  if (look.loadout) {
    ctx.fillStyle = panel;
    for (let i = 0; i < 4; i++) ctx.fillRect(g.x + g.w - 70 * s, g.y + g.h * 0.45 + i * 22 * s, 60 * s, 16 * s);
    ctx.fillStyle = look.color;
    for (let i = 0; i < 4; i++) ctx.fillRect(g.x + g.w - 64 * s, g.y + g.h * 0.45 + i * 22 * s + 6 * s, (40 - i * 8) * s, 4 * s);
  }
  // A target label over an enemy by the doorway.
  if (look.targetId) {
    ctx.font = `600 ${Math.round(12 * s)}px Inter, "Segoe UI", sans-serif`;
    ctx.fillStyle = "#ff544f";
    ctx.fillText("Enemy · 100 HP", g.x + g.w * 0.5 + compactWidth, g.y + g.h * 0.36);
  }
  ctx.restore();
}

export interface CrosshairPreviewProps {
  params: CrosshairParams;
  /** Viewmodel settings that place the weapon model. */
  viewmodel?: GameSettings["viewmodel"];
  hud?: GameSettings["hud"];
  mode?: AspectModeId;
  /** "1920×1080" style text; scales the weapon model like the game does. */
  resolution?: string | null;
  /** Index into SCENES. */
  scene?: number;
  showWeapon?: boolean;
  showHud?: boolean;
  className?: string;
  /** Accessible description of the picture. */
  label: string;
}

/** The full preview frame (800 × 450, or 600 × 450 for 4:3 Native), scaled to its container. */
export function CrosshairPreview({
  params, viewmodel = DEFAULT_GAME_SETTINGS.viewmodel, hud = DEFAULT_GAME_SETTINGS.hud, mode = "native",
  resolution = "1920×1080", scene = 0, showWeapon = true, showHud = true, className, label,
}: CrosshairPreviewProps) {
  const ref = useRef<HTMLCanvasElement>(null);
  const m = aspectMode(mode);
  const { frame, game, horizontalStretch } = previewLayout(m);

  useLayoutEffect(() => {
    const canvas = ref.current;
    if (!canvas) return;
    const started = performance.now();
    const dpr = Math.min(2, window.devicePixelRatio || 1);
    const pw = Math.round(frame.w * dpr);
    const ph = Math.round(frame.h * dpr);
    if (canvas.width !== pw) canvas.width = pw;
    if (canvas.height !== ph) canvas.height = ph;
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, frame.w, frame.h);

    // The scene is painted at the game area's own shape; the stretched mode widens a 4:3 picture.
    const picture = scenePicture(scene);
    const sceneW = m.gameArea === "4:3" ? (game.h * 4) / 3 : game.w;
    const sceneImg = cachedPicture(`scene:${picture}:${sceneW}x${game.h}:${dpr}`, sceneW * dpr, game.h * dpr, (c) => {
      c.scale(dpr, dpr);
      paintScene(c, picture, sceneW, game.h);
    });
    ctx.drawImage(sceneImg, game.x, game.y, game.w, game.h);

    const res = resolution ? parseResolution(resolution) : null;
    if (showWeapon) {
      const wp = weaponPlacement(viewmodel, game.w, game.h, m, res);
      const drawnW = wp.width * wp.stretch;
      const img = cachedPicture(`weapon:${dpr}`, 740 * dpr, 455 * dpr, (c) => paintWeapon(c, 740 * dpr, 455 * dpr));
      const visibleH = wp.height * 0.9;
      const top = game.y + game.h - wp.bottomMargin - wp.height;
      ctx.save();
      ctx.beginPath();
      ctx.rect(game.x, game.y, game.w, game.h);
      ctx.clip();
      if (wp.rightHand) {
        const left = game.x + game.w - wp.sideMargin - drawnW;
        ctx.drawImage(img, 0, 0, img.width, img.height * 0.9, left, top, drawnW, visibleH);
      } else {
        const left = game.x + wp.sideMargin;
        ctx.translate(left + drawnW, 0);
        ctx.scale(-1, 1);
        ctx.drawImage(img, 0, 0, img.width, img.height * 0.9, 0, top, drawnW, visibleH);
      }
      ctx.restore();
    }
    if (showHud) paintHud(ctx, game, hudLook(hud), 20);

    // The crosshair at the centre; in the stretched mode it widens with the picture.
    ctx.save();
    const cx = frame.w / 2;
    const cy = frame.h / 2;
    ctx.translate(cx, cy);
    ctx.scale(horizontalStretch, 1);
    paintCrosshair(ctx, crosshairShape(params, 0, 0, GAME_UNIT * (frame.h / FRAME_H)));
    ctx.restore();
    // Read by the render-time benchmark (bench/ui).
    canvas.dataset.renderMs = (performance.now() - started).toFixed(3);
    canvas.dataset.renders = String(Number(canvas.dataset.renders ?? 0) + 1);
  });

  return (
    <canvas
      ref={ref}
      role="img"
      aria-label={label}
      data-testid="crosshair-preview"
      className={className}
      style={{ width: "100%", aspectRatio: `${frame.w} / ${frame.h}`, display: "block", borderRadius: 8 }}
    />
  );
}

/**
 * The crosshair alone in a square of `size` pixels on a plain background. One game unit is
 * size/240 pixels unless `unit` magnifies it (small buttons that must show the shape).
 */
export const CrosshairThumbnail = memo(function CrosshairThumbnail({ params, size = 96, background = "#1b2430", label, unit }: { params: CrosshairParams; size?: number; background?: string; label: string; unit?: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    const dpr = Math.min(2, window.devicePixelRatio || 1);
    canvas.width = Math.round(size * dpr);
    canvas.height = Math.round(size * dpr);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, size, size);
    paintCrosshair(ctx, crosshairShape(params, size / 2, size / 2, unit ?? size / 240));
  }, [params, size, background, unit]);
  return <canvas ref={ref} role="img" aria-label={label} style={{ width: size, height: size, display: "block", borderRadius: 6 }} />;
});

