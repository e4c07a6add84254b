// An image's pixels as the browser decodes them: {width, height, data
// (RGBA, four bytes a pixel, not premultiplied)}. Through an ImageBitmap and
// a canvas: off the document where this engine has OffscreenCanvas.
// Rejects with a plain Error when the browser cannot decode the file.

export async function decodePixels(blob) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "default" });
  } catch {
    bitmap = null;
  }
  if (bitmap) {
    try {
      const { width, height } = bitmap;
      const canvas = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(width, height) : Object.assign(document.createElement("canvas"), { width, height });
      const ctx = canvas.getContext("2d");
      ctx.drawImage(bitmap, 0, 0);
      return { width, height, data: ctx.getImageData(0, 0, width, height).data };
    } finally {
      bitmap.close();
    }
  }
  // Engines without createImageBitmap for this file: an <img> of it.
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = Object.assign(document.createElement("canvas"), { width: img.naturalWidth, height: img.naturalHeight });
    const ctx = canvas.getContext("2d");
    ctx.drawImage(img, 0, 0);
    return { width: canvas.width, height: canvas.height, data: ctx.getImageData(0, 0, canvas.width, canvas.height).data };
  } finally {
    URL.revokeObjectURL(url);
  }
}
