// Makes the tree-list base create the layout-name popups of this layer for its layout-name box.
#pragma once

// Installs the popup classes into the tree-list base; running it again changes nothing.
void InstallLayoutPopups();
