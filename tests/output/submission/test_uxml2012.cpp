// The submission document binding: element order, creation on access, the
// repeated `anys` list and the root check.
#include "foundation/text/Errors.h"
#include "output/submission/UXML2012.h"

#include <gtest/gtest.h>

namespace {

using namespace UXML2012;

// Each test starts from a fresh document whose root element is "dades", the only root GetDades
// accepts (see OtherRootIsRefused).
class Dades : public ::testing::Test {
protected:
    void SetUp() override { praxa::newXmlDocument(doc, "dades"); }
    std::string xml(pugi::xml_node n) const { return praxa::elementXml(n); }

    pugi::xml_document doc;
};

TEST_F(Dades, LeafWrittenTwiceKeepsItsFirstPlaceAndLastText) {
    // Add creates one projecte under the root and returns a binding to it.
    TXMLProjecteType p = GetDades(doc).Add();
    p.Set_codipls("A");
    p.Set_titolproj("T");
    // The second write replaces the text of the existing codipls element and does not add a new
    // one. So codipls keeps its first place, ahead of titolproj.
    p.Set_codipls("B");
    p.Set_breudesc("");
    EXPECT_EQ(xml(p.node()),
              "<projecte><codipls>B</codipls><titolproj>T</titolproj><breudesc></breudesc>"
              "</projecte>");
    EXPECT_EQ(p.Get_codipls(), "B");
    // A written empty leaf holds one empty text node (it is told from an absent one).
    ASSERT_TRUE(p.node().child("breudesc").first_child());
    EXPECT_EQ(p.node().child("breudesc").first_child().type(), pugi::node_pcdata);
}

// Reading a container that was never written creates it as an empty element at the end of its
// parent. Here docs and empreses follow codipls, and distribcapital is created inside the new
// empresa.
TEST_F(Dades, ContainerReadBeforeWritingIsCreatedEmptyAtTheEnd) {
    TXMLProjecteType p = GetDades(doc).Add();
    p.Set_codipls("X");
    EXPECT_EQ(p.Get_docs().Count(), 0);
    TXMLEmpresaType e = p.Get_empreses().Add();
    EXPECT_EQ(e.Get_distribcapital().Count(), 0);
    EXPECT_EQ(xml(p.node()), "<projecte><codipls>X</codipls><docs/><empreses><empresa>"
                             "<distribcapital/></empresa></empreses></projecte>");
}

TEST_F(Dades, AnysAreRepeatedDirectlyInsideIndicadorsInDocumentOrder) {
    // Each anys entry is a direct child of indicadors with no wrapper element, so a list item is
    // one sibling among the leaves.
    TXMLIndicadorsType ind = GetDades(doc).Add().Get_empreses().Add().Get_indicadors();
    ind.Set_obsfeder("f");
    ind.Get_anys().Add().Set_any("1");
    ind.Get_anys().Add().Set_any("2");
    ind.Set_obsquirel("q"); // a leaf written later still goes last
    IXMLAnysTypeList anys = ind.Get_anys();
    ASSERT_EQ(anys.Count(), 2);
    EXPECT_EQ(anys.Get_Item(0).Get_any(), "1");
    EXPECT_EQ(anys.Get_Item(1).Get_any(), "2");
    // Add puts the new anys after everything already in indicadors, so "3" lands after obsquirel.
    // Insert(0) puts "0" just before the first existing anys, after obsfeder.
    anys.Add().Set_any("3");
    anys.Insert(0).Set_any("0");
    // Items are counted among anys elements only. After the insert, item 3 is the one holding "3";
    // index 33 names the element checked below.
    anys.Get_Item(3).Set_indicador(33, "x");
    anys.Get_Item(3).Set_RIS3_05_1("y");
    EXPECT_EQ(xml(ind.node()),
              "<indicadors><obsfeder>f</obsfeder><anys><any>0</any></anys><anys><any>1</any>"
              "</anys><anys><any>2</any></anys><obsquirel>q</obsquirel><anys><any>3</any>"
              "<RIS3-42>x</RIS3-42><RIS3-05_1>y</RIS3-05_1></anys></indicadors>");
    // An indicator index outside the accepted range throws and writes nothing.
    EXPECT_THROW(anys.Get_Item(0).Set_indicador(34, "z"), praxa::PraxaError);
}

TEST_F(Dades, OtherRootIsRefused) {
    pugi::xml_document other;
    praxa::newXmlDocument(other, "empreses");
    EXPECT_THROW(GetDades(other), praxa::PraxaError);
}

} // namespace
