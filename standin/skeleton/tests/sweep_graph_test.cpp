/*
 * Checks the sweep graph itself, mostly without solids: reading models, refusing faulty ones,
 * evaluating edges, joining parts, placing them and generating manifolds. LoadModel and ParseModel
 * give one graph per part, and the free functions then work on a graph and its edges, with
 * positions along an edge measured as arc length from its start. Expected values come from closed
 * formulas, so the tolerances are near rounding error. Only the manifold test goes on to build
 * walls and fluids, to show that a generated graph sweeps into one connected volume.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "standin/skeleton/sweep_graph.h"
#include "standin/skeleton/tests/example_bodies.h"

namespace {

using skeleton_test::kPi;


TEST(SweepGraph, EveryExampleReads) {
  for (const char* name : {"straight_pipe.json", "bend.json", "mitre_90.json", "mitre_30.json", "step.json", "cone_7.json",
                           "cone_14.json", "t_junction.json", "y_120.json", "assembly.json"}) {
    SCOPED_TRACE(name);
    const auto parts = sweep::LoadModel(skeleton_test::Example(name));
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front().wall, 0.005);
  }
  EXPECT_EQ(sweep::LoadModel(skeleton_test::Example("assembly.json")).size(), 2u);
}

TEST(SweepGraph, FaultsAreRefusedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each text has one fault, and the message must contain the fragment beside it. The large
  // indices guard against narrowing: 4294967297 is 2^32 + 1 and would become the valid index 1 in
  // 32 bits. Among the arcs, ends at radius 1 and 2 share no circle, a half turn does not fix the
  // arc's plane, and a profile of radius 1.5 would reach past the centre of a bend of radius 1. An
  // up direction must be neither zero nor parallel to the path; on the last arc it equals the
  // starting tangent.
  const Case cases[] = {
      {"not json", "not JSON"},
      {R"({"parts": []})", "parts"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 2, "circle": [1,1]}]}]})", "no such vertex"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 0, "circle": [1,1]}]}]})", "two different"},
      {R"({"parts": [{"vertices": [[0,0,0],[0,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1,1]}]}]})", "different points"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [0,1]}]}]})", "positive"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1}]}]})", "profile"},
      {R"({"parts": [{"vertices": [[1,0,0],[0,2,0]], "edges": [{"from": 0, "to": 1, "curve": {"arc": [0,0,0]}, "circle": [0.1,0.1]}]}]})", "distance"},
      {R"({"parts": [{"vertices": [[1,0,0],[-1,0,0]], "edges": [{"from": 0, "to": 1, "curve": {"arc": [0,0,0]}, "circle": [0.1,0.1]}]}]})", "half turn"},
      {R"({"parts": [{"vertices": [[1,0,0],[0,1,0]], "edges": [{"from": 0, "to": 1, "curve": {"arc": [0,0,0]}, "circle": [0.1,0.2]}]}]})", "constant"},
      {R"({"parts": [{"vertices": [[1,0,0],[0,1,0]], "edges": [{"from": 0, "to": 1, "curve": {"arc": [0,0,0]}, "circle": [1.5,1.5]}]}]})", "wider"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "rectangle": {"width": 1, "height": 1, "up": [1,0,0]}}]}]})", "up"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1,1], "split": 0}]}]})", "split"},
      {R"({"parts": [{"vertices": [[0,0,"a"],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1,1]}]}]})", "three numbers"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 4294967297, "circle": [1,1]}]}]})", "no such vertex"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 18446744073709551615, "to": 1, "circle": [1,1]}]}]})", "no such vertex"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1,1], "split": 4294967297}]}]})", "split"},
      {R"({"parts": [{"vertices": [[0,0,1e300],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1,1]}]}]})", "beyond"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "circle": [1e300,1]}]}]})", "at most"},
      {R"({"parts": [{"vertices": [[0,0,0],[1,0,0]], "edges": [{"from": 0, "to": 1, "rectangle": {"width": 1, "height": 1, "up": [0,0,0]}}]}]})", "up"},
      {R"({"parts": [{"vertices": [[1,0,0],[0,1,0]], "edges": [{"from": 0, "to": 1, "curve": {"arc": [0,0,0]}, "rectangle": {"width": 0.1, "height": 0.1, "up": [0,1,0]}}]}]})", "up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      sweep::ParseModel(c.text);
      // Reached only when the faulty model was accepted. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const sweep::format_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A file that cannot be opened gives the same exception type as bad content, so callers need one
  // handler.
  EXPECT_THROW(sweep::LoadModel((std::filesystem::temp_directory_path() / "no-such-model.json").string()), sweep::format_error);
}

TEST(SweepGraph, EvaluationIsExactOnLinesArcsAndCones) {
  const auto bend = sweep::LoadModel(skeleton_test::Example("bend.json")).front();
  const sweep::Edge& arc = bend.edges[1];
  EXPECT_NEAR(sweep::EdgeLength(bend, arc), 0.3 * kPi / 2, 1e-15);
  sweep::Point p, d1, d2;
  // Half of the quarter turn's length, so the angle is 45 degrees. With the centre at (1, 0.3) the
  // point is about (1.212, 0.088).
  sweep::EvaluateEdge(bend, arc, 0.3 * kPi / 4, p, d1, d2);
  EXPECT_NEAR(p[0], 1 + 0.3 * std::sin(kPi / 4), 1e-15);
  EXPECT_NEAR(p[1], 0.3 - 0.3 * std::cos(kPi / 4), 1e-15);
  EXPECT_NEAR(std::hypot(d1[0], d1[1], d1[2]), 1, 1e-15);
  EXPECT_NEAR(std::hypot(d2[0], d2[1], d2[2]), 1 / 0.3, 1e-12);
  // At unit speed the second derivative has no part along the tangent; it points to the centre.
  EXPECT_NEAR(d1[0] * d2[0] + d1[1] * d2[1], 0, 1e-15);

  const auto cone = sweep::LoadModel(skeleton_test::Example("cone_7.json")).front();
  double r, dr, area;
  sweep::EdgeSection(cone, cone.edges[1], 0.2, r, dr, area);
  EXPECT_NEAR(dr, std::tan(7 * kPi / 180), 1e-12);
  // Radius at 0.2 into the cone: 0.05 + 0.2 * 0.1228, about 0.0746.
  EXPECT_NEAR(r, 0.05 + 0.2 * std::tan(7 * kPi / 180), 1e-12);
  EXPECT_NEAR(area, kPi * r * r, 1e-15);
}

TEST(SweepGraph, OpenEndsAndJoiningTwoParts) {
  const auto parts = sweep::LoadModel(skeleton_test::Example("assembly.json"));
  ASSERT_EQ(sweep::OpenEnds(parts[0]).size(), 2u);
  // Ends closer than the tolerance of 1e-9 are merged, and the edges are renumbered to the shared
  // vertex. The open ends that remain are the two outer ones.
  const sweep::Graph joined = sweep::Join(parts, 1e-9);
  EXPECT_EQ(joined.vertices.size(), 4u);  // the meeting ends became one vertex
  EXPECT_EQ(joined.edges.size(), 3u);
  EXPECT_EQ(sweep::OpenEnds(joined).size(), 2u);
  const std::vector<int> degree = sweep::Degrees(joined);
  EXPECT_EQ(degree[1], 2);
}

TEST(SweepGraph, PlacementMovesAndScales) {
  const auto pipe = sweep::LoadModel(skeleton_test::Example("straight_pipe.json")).front();
  // A quarter turn about z, moved by (1, 2, 3), scaled by 2.
  const double m[16] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3, 2, 0, 0, 0};
  const sweep::Graph moved = sweep::Transformed(pipe, m);
  EXPECT_NEAR(moved.vertices[1][0], 1, 1e-15);
  // The pipe's end (1, 0, 0) turns to (0, 1, 0), doubles to (0, 2, 0) and then moves to (1, 4, 3).
  // The scale does not touch the translation, and a transposed rotation would give y = 0 instead.
  EXPECT_NEAR(moved.vertices[1][1], 4, 1e-15);
  EXPECT_NEAR(moved.vertices[1][2], 3, 1e-15);
  // Profile sizes and the wall thickness scale with the vertices: 0.05 becomes 0.1 and 0.005
  // becomes 0.01.
  EXPECT_EQ(moved.edges[0].r0, 0.1);
  EXPECT_EQ(moved.wall, 0.01);
}

}  // namespace

namespace {

TEST(SweepGraph, AManifoldHasATAtEveryBranch) {
  for (const int branches : {0, 1, 4}) {
    SCOPED_TRACE(branches);
    const sweep::Graph g = sweep::Manifold(branches);
    // Each T cuts the header once more, giving branches + 1 pieces, and each branch adds a
    // straight, an arc and a straight. Four branches give 5 + 12 = 17 edges; none leaves a single
    // pipe.
    EXPECT_EQ(g.edges.size(), static_cast<std::size_t>(4 * branches + 1));
    const std::vector<int> degree = sweep::Degrees(g);
    int tees = 0, ends = 0;
    for (const int d : degree) {
      tees += d == 3;
      ends += d == 1;
      EXPECT_TRUE(d == 1 || d == 2 || d == 3) << d;
    }
    EXPECT_EQ(tees, branches);
    // One free end per branch and the header's own two.
    EXPECT_EQ(ends, branches + 2);
    EXPECT_EQ(sweep::OpenEnds(g).size(), static_cast<std::size_t>(branches + 2));
  }
  // It sweeps into one flow path.
  const auto fluids = skeleton_test::FluidBodies(skeleton_test::WallBodies({sweep::Manifold(3)}));
  ASSERT_EQ(fluids.size(), 1u);
  const double pipe = skeleton_test::kPi * 0.05 * 0.05;
  // Header 4 long; each branch 0.5 + 0.15 pi + 0.5; the header's and branch's bores overlap at each T.
  EXPECT_GT(skeleton_test::Volume(fluids[0]), pipe * (4 + 3 * (1 + 0.15 * skeleton_test::kPi)) - 3 * 2 * 0.05 * pipe);
  // Adding up the sweeps counts the overlap at each T twice, so the union must be smaller than
  // about 8.41 * pipe. The lower bound allows each T to lose at most one bore diameter, 0.1, of
  // pipe.
  EXPECT_LT(skeleton_test::Volume(fluids[0]), pipe * (4 + 3 * (1 + 0.15 * skeleton_test::kPi)));
}

}  // namespace
