// The gamut floor: how close any mix of the palette's colours could come.
//
// A mix of the colours (dithering, or the two frames' blend) is a convex
// combination of them in linear light, so the best any mix can do for a
// colour is its nearest point in the convex hull of the palette. The hull
// is found by brute force over all triangles of palette colours (16 colours,
// 560 triangles): a triangle with every colour on one side of its plane lies
// on the hull. Coplanar colours give overlapping triangles, which is harmless.

#include <algorithm>
#include <cmath>

#include "duoframe/color.h"
#include "quality_area.h"

namespace duoframe {

namespace {

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double s, Vec a) {
  return {s * a.x, s * a.y, s * a.z};
}
double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Face {
  Vec a, b, c;
  Vec normal;  // outward, unit length
};

// The point of triangle abc nearest to p (Ericson, Real-Time Collision
// Detection, 5.1.5).
Vec NearestOnTriangle(Vec p, Vec a, Vec b, Vec c) {
  const Vec ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + (d1 / (d1 - d3)) * ab;
  const Vec cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + (d2 / (d2 - d6)) * ac;
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
  }
  const double denom = 1.0 / (va + vb + vc);
  return a + (vb * denom) * ab + (vc * denom) * ac;
}

std::vector<Face> HullFaces(const std::array<Vec, 16>& points) {
  constexpr double kEpsilon = 1e-9;
  std::vector<Face> faces;
  for (int i = 0; i < 16; ++i) {
    for (int j = i + 1; j < 16; ++j) {
      for (int k = j + 1; k < 16; ++k) {
        Vec n = Cross(points[j] - points[i], points[k] - points[i]);
        const double length = std::sqrt(Dot(n, n));
        if (length < kEpsilon) continue;  // collinear
        n = (1.0 / length) * n;
        bool above = false, below = false;
        for (const Vec& p : points) {
          const double side = Dot(n, p - points[i]);
          above |= side > kEpsilon;
          below |= side < -kEpsilon;
        }
        if (above && below) continue;
        faces.push_back({points[i], points[j], points[k], above ? -1.0 * n : n});
      }
    }
  }
  return faces;
}

// The point of the hull nearest to p: p itself inside, else the nearest
// point of the nearest face.
Vec NearestInHull(Vec p, const std::vector<Face>& faces) {
  const bool inside = std::all_of(faces.begin(), faces.end(),
                                  [p](const Face& f) { return Dot(f.normal, p - f.a) <= 1e-12; });
  if (inside) return p;
  Vec best = p;
  double bestDistance = INFINITY;
  for (const Face& f : faces) {
    const Vec q = NearestOnTriangle(p, f.a, f.b, f.c);
    const Vec d = q - p;
    const double distance = Dot(d, d);
    if (distance < bestDistance) bestDistance = distance, best = q;
  }
  return best;
}

}  // namespace

double GamutFloor(const Picture& source, const Palette& palette) {
  const auto& decode = SrgbDecodeTable();
  std::array<Vec, 16> points{};
  for (int i = 0; i < 16; ++i) {
    points[i] = {decode[RedOf(palette[i])], decode[GreenOf(palette[i])],
                 decode[BlueOf(palette[i])]};
  }
  const std::vector<Face> faces = HullFaces(points);

  std::array<detail::Plane, 3> planes;
  for (auto& p : planes) p.resize(kPixelCount);
  detail::DecodePicture(source, planes[0].data(), planes[1].data(), planes[2].data());
  std::array<std::vector<float>, 3> blurred;
  std::vector<float> rows;
  for (int c = 0; c < 3; ++c) {
    blurred[c].resize(detail::kAreaSize);
    detail::BlurIntoArea(planes[c].data(), rows, blurred[c].data());
  }
  double sum = 0;
  for (int i = 0; i < detail::kAreaSize; ++i) {
    const Vec p{blurred[0][i], blurred[1][i], blurred[2][i]};
    const Vec q = NearestInHull(p, faces);
    const Lab s = LinearToLab(blurred[0][i], blurred[1][i], blurred[2][i]);
    const Lab m =
        LinearToLab(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    sum += Ciede2000(s, m);
  }
  return sum / detail::kAreaSize;
}

}  // namespace duoframe
