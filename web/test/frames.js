// frames.js - compares a frame from the browser with the one Mesa renders natively.
//
// The two renderers agree on colours and geometry but not on line width: the program asks for
// 1.5-pixel lines, which Mesa draws 2 pixels wide and WebGL (whose widest line is 1 pixel)
// draws 1 pixel wide; slanted edges and line ends may also fall one pixel apart. So a pixel may
// differ between the frames as long as, both ways, its colour in one frame is found in the
// other within RADIUS pixels: a missing, extra, moved or recoloured shape still fails, a line
// drawn thinner or a pixel off does not.
'use strict';

const TOLERANCE = 3;  // per colour channel, levels of 255
const RADIUS = 2;     // pixels

function near(a, i, b, j) {
  return Math.abs(a[i] - b[j]) <= TOLERANCE && Math.abs(a[i + 1] - b[j + 1]) <= TOLERANCE &&
         Math.abs(a[i + 2] - b[j + 2]) <= TOLERANCE;
}

// Whether the colour at index i of frame a occurs within RADIUS of (x, y) in frame b.
function foundAround(a, i, b, width, height, x, y) {
  for (let yy = Math.max(0, y - RADIUS); yy <= Math.min(height - 1, y + RADIUS); ++yy)
    for (let xx = Math.max(0, x - RADIUS); xx <= Math.min(width - 1, x + RADIUS); ++xx)
      if (near(a, i, b, (yy * width + xx) * 3)) return true;
  return false;
}

// native, web: {width, height, rgb}. Returns {differing, unexplained, firstUnexplained}.
function compareFrames(native, web) {
  if (native.width !== web.width || native.height !== web.height) {
    return {differing: -1, unexplained: -1,
            firstUnexplained: `sizes differ: ${native.width}x${native.height} and ${web.width}x${web.height}`};
  }
  const {width, height} = native;
  let differing = 0, unexplained = 0, firstUnexplained = '';
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 3;
      if (near(native.rgb, i, web.rgb, i)) continue;
      ++differing;
      if (foundAround(native.rgb, i, web.rgb, width, height, x, y) &&
          foundAround(web.rgb, i, native.rgb, width, height, x, y)) continue;
      if (unexplained++ === 0) {
        const colour = (f) => `${f[i]},${f[i + 1]},${f[i + 2]}`;
        firstUnexplained = `at (${x}, ${y}) from the top: native ${colour(native.rgb)}, web ${colour(web.rgb)}`;
      }
    }
  }
  return {differing, unexplained, firstUnexplained};
}

module.exports = {compareFrames, TOLERANCE, RADIUS};
