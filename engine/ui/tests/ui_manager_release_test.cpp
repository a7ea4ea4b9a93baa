#include "engine/pc/xbox_camera.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_page.h"
#include "engine/world/search_node.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace engine {
namespace {

// Lets go of another node from inside a tick pass.
class Releaser : public GameObject {
public:
    int tick(float) override {
        if (target) target->release();
        target = nullptr;
        return 1;
    }
    GameObject* target = nullptr;
};

enum class Teardown { Delete, Release, ReleaseDuringPass };

// However the manager goes, each of its stacks and scene nodes is let go of exactly once:
// the test holds two more references on each, and one of them must be left afterwards.
TEST(UIManagerTeardown, EveryChildIsReleasedOnce) {
    for (const Teardown how : {Teardown::Delete, Teardown::Release, Teardown::ReleaseDuringPass}) {
        SCOPED_TRACE(int(how));
        auto* ui = new test::FakeUIManager();
        ui->init(1);
        ASSERT_EQ(ui->addPageStack(), 1);
        ui->createSearchLists();
        ui->createCamera();
        ASSERT_NE(ui->scene3D(), nullptr);
        std::vector<GameObject*> held{ui->getPageStack(0), ui->getPageStack(1), ui->scene3D()->searchNode()};
        if (ui->scene3D()->camera()) held.push_back(ui->scene3D()->camera());
        for (GameObject* node : held) {
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->parent(), ui);
            node->addRef();
            node->addRef();
        }
        switch (how) {
        case Teardown::Delete:
            delete ui;
            break;
        case Teardown::Release:
            EXPECT_EQ(ui->release(), 0);
            break;
        case Teardown::ReleaseDuringPass: {
            GameObject root;
            auto* releaser = new Releaser();
            root.addChild(releaser, EventAll);
            root.addChild(ui, EventAll);
            releaser->target = ui;
            root.tick(0.016f);
            EXPECT_EQ(root.firstChild(), releaser);
            EXPECT_EQ(releaser->nextSibling(), nullptr);
            break;
        }
        }
        for (GameObject* node : held) {
            EXPECT_EQ(node->getRefCount(), 2);
            EXPECT_EQ(node->parent(), nullptr);
        }
        for (GameObject* node : held) {
            node->release();
            node->release();
        }
    }
}

} // namespace
} // namespace engine
