// Every resource and command id of the Windows program, in one place.
// Included by the .rc script (windres) and by the C++ sources.
#pragma once

// --- resources -------------------------------------------------------------
#define IDS_APP_TITLE 104
#define IDS_APP_CLASS 110
#define IDM_MAIN_MENU 110
#define IDM_MAIN_MENU_EN 109
#define IDA_ACCELERATORS 109
#define IDI_APP_ICON 157
#define IDB_SAMPLE 145
#define IDB_SWATCH_TEMPLATE 168

#define IDD_ABOUT 103
#define IDD_OUTPUT_OPTIONS 165
#define IDD_OUTPUT_OPTIONS_EN 163
#define IDD_PROCESSING 166
#define IDD_PROCESSING_EN 158
#define IDD_OUTLINE_SHADOW 167
#define IDD_OUTLINE_SHADOW_EN 168

// --- processing dialog controls ----------------------------------------------
#define IDC_PROGRESS_INDEX 1004
#define IDC_PROGRESS_TOTAL 1005
#define IDC_PROGRESS_SUMMARY 1006
#define IDC_PROGRESS_FILE 1011

// --- main menu: File -----------------------------------------------------------
#define IDM_OPEN_FOLDER 32772
#define IDM_VIEW_HISTORY 32771
#define IDM_EXIT 105

// --- main menu: Output ---------------------------------------------------------
#define IDM_SCALE_1 32803
#define IDM_SCALE_2 32776
#define IDM_SCALE_4 32777
#define IDM_SCALE_8 32778

#define IDM_COLOR_ORIGINAL 32813
#define IDM_COLOR_VIVID1 32830
#define IDM_COLOR_VIVID2 32831
#define IDM_COLOR_VIVID3 32832
#define IDM_COLOR_VIVID4 32833
#define IDM_COLOR_FADE1 32868
#define IDM_COLOR_FADE2 32869
#define IDM_COLOR_FADE3 32870
#define IDM_COLOR_FADE4 32887
#define IDM_COLOR_NATURAL_SEPIA 32809
#define IDM_COLOR_BLUE_SEPIA 32836
#define IDM_COLOR_SEPIA1 32810
#define IDM_COLOR_SEPIA2 32811
#define IDM_COLOR_SEPIA3 32812
#define IDM_COLOR_MONO 32903
#define IDM_COLOR_NEGATIVE 32821
#define IDM_COLOR_GRAYSCALE 32814

#define IDM_CONTRAST_ORIGINAL 32872
#define IDM_CONTRAST_AUTO 32879
#define IDM_CONTRAST_LEVEL1 32875
#define IDM_CONTRAST_LEVEL2 32876
#define IDM_CONTRAST_LEVEL3 32878
#define IDM_CONTRAST_LEVEL4 32882
#define IDM_CONTRAST_LEVEL5 32883
#define IDM_CONTRAST_LEVEL6 32885

#define IDM_BLUR_NONE 32838
#define IDM_BLUR_SOFT_FOCUS 32841
#define IDM_BLUR_SUPER_SOFT_FOCUS 32856
#define IDM_BLUR_LIGHT 32839
#define IDM_BLUR_MEDIUM 32858
#define IDM_BLUR_STRONG 32840

#define IDM_ROTATE_NONE 32816
#define IDM_ROTATE_CW 32822
#define IDM_ROTATE_CCW 32823
#define IDM_ROTATE_180 32827
#define IDM_FLIP_HORIZONTAL 32824
#define IDM_FLIP_VERTICAL 32825

#define IDM_VIGNETTE_NONE 32847
#define IDM_VIGNETTE_WHITE 32848
#define IDM_VIGNETTE_BLACK 32849
#define IDM_VIGNETTE_CUSTOM 32863
#define IDM_SHAPE_FRAME 32850
#define IDM_SHAPE_OUTER 32866
#define IDM_SHAPE_INNER 32865
#define IDM_THICKNESS_THIN 32853
#define IDM_THICKNESS_MEDIUM 32854
#define IDM_THICKNESS_THICK 32855

#define IDM_QUALITY_100 32783
#define IDM_QUALITY_90 32784
#define IDM_QUALITY_80 32785
#define IDM_QUALITY_70 32786
#define IDM_QUALITY_60 32787
#define IDM_QUALITY_50 32788
#define IDM_QUALITY_40 32789
#define IDM_QUALITY_30 32790
#define IDM_QUALITY_20 32791
#define IDM_QUALITY_10 32792

#define IDM_EFFECT_NONE 32901
#define IDM_EFFECT_OUTLINE_SHADOW 32897
#define IDM_RESET_OPTIONS 32867
#define IDM_SAVE_OPTIONS 32889
#define IDM_OPTIONS_DIALOG 32886

// --- main menu: View and Help ----------------------------------------------------
#define IDM_VIEW_COMPACT 32835
#define IDM_VIEW_LARGE 32834
#define IDM_MANUAL 32782
#define IDM_PRODUCT_PAGE 32829
#define IDM_GALLERY 32905
#define IDM_ABOUT 104

// --- timers ----------------------------------------------------------------------
#define IDT_CLOCK 0x7FFF
#define IDT_PROGRESS 0x8000

// --- Output Options dialog (165, English twin 163) --------------------------------
#define IDC_OPT_RESET 1001
#define IDC_OPT_SCALE 1008
#define IDC_OPT_CONTRAST 1009
#define IDC_OPT_COLOR_MODE 1010
#define IDC_OPT_ROTATION 1011
#define IDC_OPT_BLUR 1012
#define IDC_OPT_VIGNETTE_COLOR 1013
#define IDC_OPT_VIGNETTE_SHAPE 1014
#define IDC_OPT_VIGNETTE_THICKNESS 1015
#define IDC_OPT_QUALITY 1016
#define IDC_OPT_VIGNETTE_SWATCH 1017
#define IDC_OPT_SPECIAL_EFFECT 1018
#define IDC_OPT_MONO_SWATCH 1019

// --- Outline & Shadow dialog (167, English twin 168) -------------------------------
#define IDC_OS_RESET 1001
// background group: the six radio buttons in FillChoice order, its swatch
#define IDC_OS_BACKGROUND_ORIGINAL 1013
#define IDC_OS_BACKGROUND_WHITE 1014
#define IDC_OS_BACKGROUND_BLACK 1015
#define IDC_OS_BACKGROUND_CUSTOM 1016
#define IDC_OS_BACKGROUND_RANDOM_VIVID 1017
#define IDC_OS_BACKGROUND_RANDOM_PALE 1018
#define IDC_OS_BACKGROUND_SWATCH 1026
#define IDC_OS_OUTLINE_UNDER_SHADOW 1030
#define IDC_OS_SHADOW_TAKES_OUTLINE_COLOR 1041
// outline group
#define IDC_OS_OUTLINE_NONE 1019
#define IDC_OS_OUTLINE_WHITE 1020
#define IDC_OS_OUTLINE_BLACK 1021
#define IDC_OS_OUTLINE_CUSTOM 1022
#define IDC_OS_OUTLINE_RANDOM_VIVID 1023
#define IDC_OS_OUTLINE_RANDOM_PALE 1024
#define IDC_OS_OUTLINE_SWATCH 1027
#define IDC_OS_OUTLINE_LEVEL 1025
#define IDC_OS_OUTLINE_LEVEL_TEXT 1042
#define IDC_OS_OUTLINE_GROUPING 1044
#define IDC_OS_OUTLINE_SMOOTHING 1028
#define IDC_OS_OUTLINE_BEFORE_BLUR 1029
// shadow group (note 1035 is the swatch, between the custom and random buttons)
#define IDC_OS_SHADOW_NONE 1031
#define IDC_OS_SHADOW_WHITE 1032
#define IDC_OS_SHADOW_BLACK 1033
#define IDC_OS_SHADOW_CUSTOM 1034
#define IDC_OS_SHADOW_RANDOM_VIVID 1036
#define IDC_OS_SHADOW_RANDOM_PALE 1037
#define IDC_OS_SHADOW_SWATCH 1035
#define IDC_OS_SHADOW_LEVEL 1038
#define IDC_OS_SHADOW_LEVEL_TEXT 1043
#define IDC_OS_SHADOW_GROUPING 1045
#define IDC_OS_SHADOW_SMOOTHING 1039
#define IDC_OS_SHADOW_BEFORE_BLUR 1040

// --- About dialog (103) ------------------------------------------------------------
#define IDC_ABOUT_ICON 2
#define IDC_ABOUT_NAME 1002
#define IDC_ABOUT_NOTICE 1003

// --- sizes and file-size limits: their menu items and dialogs -----------------------
// "縮小率" after 1/8: the long edges, longest first, then the custom box.
#define IDM_LONG_EDGE_3840 33000
#define IDM_LONG_EDGE_2560 33001
#define IDM_LONG_EDGE_1920 33002
#define IDM_LONG_EDGE_1600 33003
#define IDM_LONG_EDGE_1280 33004
#define IDM_LONG_EDGE_1024 33005
#define IDM_LONG_EDGE_800 33006
#define IDM_LONG_EDGE_640 33007
#define IDM_SIZE_CUSTOM 33008
// "クオリティ" after 10: the file-size limits, then the custom limit.
#define IDM_MAX_KB_200 33010
#define IDM_MAX_KB_500 33011
#define IDM_MAX_KB_1024 33012
#define IDM_MAX_KB_2048 33013
#define IDM_MAX_KB_3072 33014
#define IDM_MAX_KB_CUSTOM 33015

#define IDD_FIT_SIZE 700
#define IDD_FILE_SIZE 701
#define IDC_FIT_WIDTH 1100
#define IDC_FIT_HEIGHT 1101
#define IDC_FILE_SIZE_KB 1102

// --- the batch's progress and end, the File menu's additions, the keys ---------------
#define IDA_MAIN_KEYS 900
#define IDC_PROGRESS_BAR 1300
// The end of a batch with failures: these replace the progress controls.
#define IDC_END_SUMMARY 1301
#define IDC_END_OPEN_REPORT 1302
#define IDC_END_OPEN_FOLDER 1303
#define IDC_END_CLOSE 1304
// Hidden labels that name the Outline & Shadow sliders for screen readers.
#define IDC_OS_OUTLINE_LEVEL_LABEL 1305
#define IDC_OS_SHADOW_LEVEL_LABEL 1306
#define IDM_ADD_PHOTOS 33200
#define IDM_ADD_FOLDER 33201
#define IDM_ADD_TO_SEND_TO 33202
