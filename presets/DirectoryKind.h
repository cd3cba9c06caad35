#pragma once

// What a directory of the browser stands for; also carried as the kind of its PackInfo.
namespace DirectoryKind
{
enum : int
{
    all = 0,
    user = 1,
    favourites = 2,
    folder = 3
};
}
