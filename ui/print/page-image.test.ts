import { describe, expect, it } from "vitest";
import { decodeParameters, packPixels, unpackRows } from "./page-image";

/** An RGBA image from rows of [r, g, b, a] pixels. */
function image(rows: number[][][]): { rgba: Uint8ClampedArray; width: number; height: number } {
  return { rgba: new Uint8ClampedArray(rows.flat(2)), width: rows[0].length, height: rows.length };
}

const white = [255, 255, 255, 255];
const black = [0, 0, 0, 255];
const grey = [128, 128, 128, 255];
const red = [220, 38, 38, 255];

describe("packPixels", () => {
  it("keeps a grey page as one lossless byte per pixel", () => {
    const { rgba, width, height } = image([
      [white, black, grey],
      [grey, white, black],
    ]);
    const packed = packPixels(rgba, width, height);
    expect(packed.colorSpace).toBe("DeviceGray");
    expect(packed.rows.length).toBe(2 * (3 + 1));
    expect([...unpackRows(packed)]).toEqual([255, 0, 128, 128, 255, 0]);
  });

  it("keeps colour when a single pixel has it", () => {
    const { rgba, width, height } = image([
      [white, white],
      [white, red],
    ]);
    const packed = packPixels(rgba, width, height);
    expect(packed.colorSpace).toBe("DeviceRGB");
    expect([...unpackRows(packed)]).toEqual([255, 255, 255, 255, 255, 255, 255, 255, 255, 220, 38, 38]);
  });

  it("puts transparent pixels on white paper", () => {
    const { rgba, width, height } = image([[[0, 0, 0, 0], [0, 0, 0, 128]]]);
    const packed = packPixels(rgba, width, height);
    expect(packed.colorSpace).toBe("DeviceGray");
    expect([...unpackRows(packed)]).toEqual([255, 127]);
  });

  it("filters every row from the one above, so a blank page is nearly all zeros", () => {
    const rows = Array.from({ length: 4 }, () => Array.from({ length: 5 }, () => white));
    const packed = packPixels(image(rows).rgba, 5, 4);
    const nonZero = [...packed.rows].filter((byte, i) => i % 6 !== 0 && byte !== 0);
    expect(nonZero).toEqual([255, 255, 255, 255, 255]);
  });
});

describe("decodeParameters", () => {
  it.each([
    ["DeviceGray", 1],
    ["DeviceRGB", 3],
  ] as const)("names the %s samples", (colorSpace, colors) => {
    expect(decodeParameters({ colorSpace, width: 1588 })).toBe(
      `/Predictor 12 /Colors ${colors} /BitsPerComponent 8 /Columns 1588`,
    );
  });
});
