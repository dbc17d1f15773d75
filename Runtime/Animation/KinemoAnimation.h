// The animation module's answer to skinned meshes (IAnimation): bone matrices
// and bone indices from an animator's avatar skeleton.
#pragma once

class IAnimation;

IAnimation* CreateKinemoAnimation();
