const kWorkers = 4;

// Extracts the text of each document in `ids`, at most four at a time, taking
// them strictly in order; a worker starts its next id only once its previous
// call answered. A failed extraction is passed over in silence (the viewer
// or a later queue tries again); each success is reported to `extracted`.
// Every call has its own queue, so separate actions run side by side.
export async function runExtractionQueue(
  ids: readonly string[],
  extract: (documentId: string) => Promise<unknown>,
  extracted: (documentId: string) => void,
): Promise<void> {
  const queue = [...ids];
  const worker = async () => {
    for (let id = queue.shift(); id !== undefined; id = queue.shift()) {
      try {
        await extract(id);
      } catch {
        continue;
      }
      extracted(id);
    }
  };
  await Promise.all(Array.from({ length: Math.min(kWorkers, queue.length) }, worker));
}
