// A captured page as a PDF image: lossless, one byte per pixel when the page
// is grey (the documents are black, greys and white), three when it is not,
// each row PNG-"Up"-filtered and deflated by the browser's own compressor.
// This keeps a dense A4 page at scale 2 (1588 × 2244) to a few hundred KB and
// costs a few tens of milliseconds, where jsPDF's own PNG path decodes and
// re-filters the image in script and takes seconds per page.

export interface PackedPixels {
  colorSpace: "DeviceGray" | "DeviceRGB";
  /** One filter byte ("Up") and the row's samples, for every row. */
  rows: Uint8Array;
  width: number;
  height: number;
}

export interface PageImage {
  colorSpace: "DeviceGray" | "DeviceRGB";
  width: number;
  height: number;
  /** The rows, zlib-compressed (FlateDecode with PNG predictor 12). */
  data: Uint8Array;
}

const UP = 2;

/** True when every pixel has equal red, green and blue (alpha is composited on white first). */
function isGrey(rgba: Uint8ClampedArray): boolean {
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i] !== rgba[i + 1] || rgba[i] !== rgba[i + 2]) return false;
  }
  return true;
}

/** Composites semi-transparent pixels onto white, in place: the page's paper. */
function onWhite(rgba: Uint8ClampedArray): void {
  for (let i = 3; i < rgba.length; i += 4) {
    const a = rgba[i];
    if (a === 255) continue;
    const keep = a / 255;
    const white = 255 * (1 - keep);
    rgba[i - 3] = rgba[i - 3] * keep + white;
    rgba[i - 2] = rgba[i - 2] * keep + white;
    rgba[i - 1] = rgba[i - 1] * keep + white;
    rgba[i] = 255;
  }
}

export function packPixels(rgba: Uint8ClampedArray, width: number, height: number): PackedPixels {
  onWhite(rgba);
  const grey = isGrey(rgba);
  const channels = grey ? 1 : 3;
  const rowBytes = width * channels;
  const rows = new Uint8Array(height * (rowBytes + 1));
  let above = new Uint8Array(rowBytes);
  let current = new Uint8Array(rowBytes);
  for (let y = 0; y < height; y++) {
    let p = y * width * 4;
    if (grey) {
      for (let x = 0; x < width; x++, p += 4) current[x] = rgba[p];
    } else {
      for (let i = 0; i < rowBytes; i += 3, p += 4) {
        current[i] = rgba[p];
        current[i + 1] = rgba[p + 1];
        current[i + 2] = rgba[p + 2];
      }
    }
    let out = y * (rowBytes + 1);
    rows[out++] = UP;
    for (let i = 0; i < rowBytes; i++) rows[out++] = (current[i] - above[i]) & 0xff;
    [above, current] = [current, above];
  }
  return { colorSpace: grey ? "DeviceGray" : "DeviceRGB", rows, width, height };
}

/** Undoes the filtering of `packPixels`: the samples of every row. For tests and checks. */
export function unpackRows(packed: PackedPixels): Uint8Array {
  const channels = packed.colorSpace === "DeviceGray" ? 1 : 3;
  const rowBytes = packed.width * channels;
  const samples = new Uint8Array(packed.height * rowBytes);
  for (let y = 0; y < packed.height; y++) {
    const source = y * (rowBytes + 1);
    if (packed.rows[source] !== UP) throw new Error(`row ${y} has filter ${packed.rows[source]}`);
    for (let i = 0; i < rowBytes; i++) {
      const above = y > 0 ? samples[(y - 1) * rowBytes + i] : 0;
      samples[y * rowBytes + i] = (packed.rows[source + 1 + i] + above) & 0xff;
    }
  }
  return samples;
}

async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export async function encodePage(canvas: HTMLCanvasElement): Promise<PageImage> {
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) throw new Error("The page's canvas has no 2d context");
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  const packed = packPixels(data, canvas.width, canvas.height);
  return { colorSpace: packed.colorSpace, width: packed.width, height: packed.height, data: await deflate(packed.rows) };
}

/** The DecodeParms of an image written by `encodePage`. */
export function decodeParameters(image: Pick<PageImage, "colorSpace" | "width">): string {
  const colors = image.colorSpace === "DeviceGray" ? 1 : 3;
  return `/Predictor 12 /Colors ${colors} /BitsPerComponent 8 /Columns ${image.width}`;
}
