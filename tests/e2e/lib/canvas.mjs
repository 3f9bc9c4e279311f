// What a drawn page holds, read from its canvas inside the page.

// A script for executeScript: how many pixels of the canvas (first argument)
// are dark, ink drawn on the white page. With a box (second argument), only
// those inside it, in the canvas's CSS pixels.
export const DARK_PIXELS = `
  const [canvas, box] = arguments;
  const ratio = canvas.width / canvas.getBoundingClientRect().width;
  const x = box ? Math.max(0, Math.floor(box.x * ratio)) : 0;
  const y = box ? Math.max(0, Math.floor(box.y * ratio)) : 0;
  const w = box ? Math.max(1, Math.ceil(box.width * ratio)) : canvas.width;
  const h = box ? Math.max(1, Math.ceil(box.height * ratio)) : canvas.height;
  const data = canvas.getContext("2d").getImageData(x, y, w, h).data;
  let dark = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 300) dark++;
  return dark;`;
