#include "platform/znq/znq_unknown.h"

#include <gtest/gtest.h>

namespace {

class IGreeter : public IZNQUnknown {
 public:
  virtual int Greet() = 0;
};
class IOther : public IZNQUnknown {};

class Greeter : public IGreeter,
                public CZNQAPIBaseClass<Greeter>,
                public boost::enable_shared_from_this<Greeter> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IGreeter, IZNQUnknown>(request); }
  int Greet() override { return 42; }
};

}  // namespace

TEST(ZnqUnknown, QueryFillsSupportedInterfacesFromTheWeakSelf) {
  boost::shared_ptr<Greeter> object(new Greeter);
  boost::shared_ptr<IGreeter> greeter;
  boost::any request(&greeter);
  EXPECT_EQ(object->QueryInterface(request), 0);
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->Greet(), 42);
  EXPECT_EQ(object.use_count(), 2);  // the answer shares ownership

  boost::shared_ptr<IOther> other;
  boost::any otherRequest(&other);
  EXPECT_EQ(object->QueryInterface(otherRequest), 2);
  EXPECT_FALSE(other);

  boost::any wrongType(42);
  EXPECT_EQ(object->QueryInterface(wrongType), 2);
  EXPECT_TRUE(QueryZNQInterface<IZNQUnknown>(object));
  EXPECT_FALSE(QueryZNQInterface<IOther>(object));
  EXPECT_FALSE(QueryZNQInterface<IGreeter>(boost::shared_ptr<Greeter>()));

  void* out = &out;
  EXPECT_EQ(object->QueryInterfaceById(GUID{}, &out), 2);
  EXPECT_EQ(out, nullptr);
}

TEST(ZnqUnknown, QueryOnAnUnownedObjectThrowsBadWeakPtr) {
  Greeter plain;
  boost::shared_ptr<IGreeter> greeter;
  boost::any request(&greeter);
  EXPECT_THROW(plain.QueryInterface(request), boost::bad_weak_ptr);
}
