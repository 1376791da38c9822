// Material references: look-up by UUID in the folder tree, display names, and the saved
// reference read back with and without a database.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/material.h"

namespace {

// A small database: Air lies in the root, Copper in Metals, Steel in Metals/Alloys and a second
// Steel in Plastics. The folders are all of kind 3, the kind the searches below ask for.
struct Tree {
  boost::shared_ptr<CMaterialGroup> root =
      boost::make_shared<CMaterialGroup>(L"root", boost::weak_ptr<CMaterialGroup>(), 3);
  boost::shared_ptr<CMaterialGroup> metals, alloys, plastics;
  boost::shared_ptr<CMaterial> rootMaterial, steel, steelCopy, copper;

  Tree() {
    // Metals is added before Plastics, and the search result for the shared UUID depends on that
    // order.
    metals = Folder(root, L"Metals");
    alloys = Folder(metals, L"Alloys");
    plastics = Folder(root, L"Plastics");
    rootMaterial = Add(root, L"Air", L"{AIR}");
    copper = Add(metals, L"Copper", L"{CU}");
    steel = Add(alloys, L"Steel", L"{ST}");
    // Repeats the UUID of steel on purpose, so a search shows by its result which folder it
    // reached first.
    steelCopy = Add(plastics, L"Steel (plastics copy)", L"{ST}");
  }
  // Links both ways: the child is given its parent, from which its path is built, and the parent
  // lists the child, which the search needs.
  static boost::shared_ptr<CMaterialGroup> Folder(const boost::shared_ptr<CMaterialGroup>& parent,
                                                  const wchar_t* name) {
    auto folder = boost::make_shared<CMaterialGroup>(name, parent, 3);
    parent->AddSubGroup(folder, 3);
    return folder;
  }
  static boost::shared_ptr<CMaterial> Add(const boost::shared_ptr<CMaterialGroup>& folder,
                                          const wchar_t* name, const wchar_t* uuid) {
    auto material = boost::make_shared<CMaterial>(name, uuid, folder);
    folder->AddMaterial(material);
    return material;
  }
};

}  // namespace

TEST(MaterialTree, FindsDepthFirstOwnMaterialsBeforeSubFolders) {
  Tree t;
  // From the root the search passes Air, then Copper in Metals, then finds Steel in Alloys and
  // stops before Plastics.
  EXPECT_EQ(t.root->FindMaterial(L"{ST}", 3), t.steel) << "Metals/Alloys comes before Plastics";
  EXPECT_EQ(t.root->FindMaterial(L"{AIR}", 3), t.rootMaterial);
  // A search that starts at Plastics stays below it and does not climb to the root, so it finds
  // the copy.
  EXPECT_EQ(t.plastics->FindMaterial(L"{ST}", 3), t.steelCopy);
  EXPECT_FALSE(t.root->FindMaterial(L"{ST}", 4)) << "sub-folders of another kind are not searched";
  EXPECT_FALSE(t.root->FindMaterial(L"{st}", 3)) << "UUIDs compare exactly";
  EXPECT_TRUE(t.root->GetSubGroups(9).empty());
}

TEST(MaterialTree, PathsAndDisplayNames) {
  Tree t;
  EXPECT_EQ(t.alloys->GetPath().str(), L"\\Metals\\Alloys");
  // The root's own name is left out of paths, so its path is empty and the path of Alloys begins
  // at Metals.
  EXPECT_EQ(t.root->GetPath().str(), L"");
  EXPECT_EQ(GetMaterialDisplayName(t.steel).str(), L"Steel [Metals\\Alloys]");
  EXPECT_EQ(GetMaterialDisplayName(t.copper).str(), L"Copper [Metals]");
  // Empty brackets mean a material directly in the root. A material without any folder, as below,
  // gets no brackets.
  EXPECT_EQ(GetMaterialDisplayName(t.rootMaterial).str(), L"Air []");
  auto detached = boost::make_shared<CMaterial>(L"Gone", L"{G}", boost::weak_ptr<CMaterialGroup>());
  EXPECT_EQ(GetMaterialDisplayName(detached).str(), L"Gone");
}

TEST(MaterialReference, LoadsTheDatabaseObjectOrFallsBackToTheStoredName) {
  Tree t;
  CStudySaver saver;
  CZNQProjectSettings steel, gone;
  ASSERT_TRUE(SaveMaterial(t.steel, saver, steel));
  ASSERT_TRUE(SaveMaterial(
      boost::make_shared<CMaterial>(L"Unobtainium", L"{NONE}", boost::weak_ptr<CMaterialGroup>()), saver,
      gone));

  int imports = 0;
  // The callback refers to t and imports, which are declared before the loader and so outlive it.
  CStudyLoader loader([&](boost::shared_ptr<CMaterialGroup>& out, long) {
    ++imports;
    out = t.root;
  });
  EXPECT_EQ(LoadMaterial(loader, steel, 3), t.steel) << "the reference is the database's own object";
  // No material in the tree has this UUID, so a new one is made from the stored name. It belongs
  // to no folder, hence the display name without brackets.
  const auto fallback = LoadMaterial(loader, gone, 3);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->Name.str(), L"Unobtainium");
  EXPECT_EQ(GetMaterialDisplayName(fallback).str(), L"Unobtainium");
  EXPECT_EQ(imports, 1) << "the database is imported once";

  CZNQProjectSettings noUuid;
  noUuid.SetStringValue(L"Name", L"x");
  // A name alone is not enough: without a UUID the result is null, even with a database at hand.
  EXPECT_FALSE(LoadMaterial(loader, noUuid, 3));
}

TEST(MaterialReference, WithoutAnImportCallbackThereIsNoDatabaseAndNoException) {
  CStudyLoader loader;
  EXPECT_NO_THROW(EXPECT_FALSE(loader.GetMaterialDatabase(3)));
  CZNQProjectSettings node;
  node.SetStringValue(L"Name", L"Copper");
  node.SetStringValue(L"UUID", L"{CU}");
  const auto material = LoadMaterial(loader, node, 3);
  ASSERT_TRUE(material);
  // The stored UUID is kept in the stand-alone material, so the reference does not lose its
  // identity while no database is present.
  EXPECT_EQ(material->UUID.str(), L"{CU}");

  // An exception from the import callback stays inside the loader and ends as a null database,
  // just like a missing callback.
  CStudyLoader throwing(
      [](boost::shared_ptr<CMaterialGroup>&, long) { throw std::runtime_error("import failed"); });
  EXPECT_NO_THROW(EXPECT_FALSE(throwing.GetMaterialDatabase(3)));
}
