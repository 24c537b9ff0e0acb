/*
 * Collects quads as plain triangles and groups them into batches, each a contiguous run of
 * vertices under one clip state. SetClip applies to the quads added after it.
 */
#include "engine/render/UiDrawList.h"

namespace engine {

void UiDrawList::SetClip(bool clip, const glm::vec4& rect) {
  if (!batches.empty()) {
    UiBatch& last = batches.back();
    // While clipping is off the rectangle has no meaning, so it is not compared.
    if (last.clip == clip && (!clip || last.clipRect == rect)) return;
    // Nothing was drawn under the last clip, so its batch is reused rather than left empty.
    if (last.count == 0) {
      last.clip = clip;
      last.clipRect = rect;
      return;
    }
  }
  UiBatch b;
  b.first = vertices.size();
  b.clip = clip;
  b.clipRect = rect;
  batches.push_back(b);
}

void UiDrawList::AddQuad(const glm::vec2 corners[4], const glm::vec2 locals[4], const UiVertex& common,
                         const glm::vec2 uvs[4]) {
  // A quad added before any SetClip goes into an unclipped batch.
  if (batches.empty()) batches.push_back(UiBatch{});
  // Two triangles share the diagonal 0-2. There is no index list, so those two corners are stored
  // twice, making six vertices per quad.
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    UiVertex v = common;
    v.position = corners[i];
    v.local = locals[i];
    if (uvs) v.uv = uvs[i];
    vertices.push_back(v);
  }
  batches.back().count += 6;
}

}  // namespace engine
