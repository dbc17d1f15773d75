# The UI kit's panel as Godot 3 draws it, built from the panel's layout.json
# (UI units around the screen's centre, y up): the atlas's frame as a
# NinePatchRect, its icons as TextureRects, the label as a Label in a
# DynamicFont of DejaVu Sans 16, a Button, and a ScrollContainer of the same
# 50 rows. With "--scroll" the list is dragged up and down by screen-drag
# events every frame, as the player's scripted touch drags it. Prints
# "frame N" when each frame is drawn; quits after "--frames N" frames.
extends Control

var frames_to_run = 200
var scrolling = false
var frame = 0
var scroll
var finger_y = 0.0
var finger_step = -2.0
var top_y = 0.0
var low_y = 0.0
var finger_x = 0.0
var furthest = 0


func at(ui, height):
	return Vector2(320 + ui[0], 480 - ui[1] - height)


func picture(path):
	var image = Image.new()
	image.load(path)
	var texture = ImageTexture.new()
	texture.create_from_image(image, 0)
	return texture


func colour(c):
	return Color(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)


func _ready():
	var args = OS.get_cmdline_args()
	for i in range(args.size()):
		if args[i] == "--frames" and i + 1 < args.size():
			frames_to_run = int(args[i + 1])
		if args[i] == "--scroll":
			scrolling = true
	var file = File.new()
	file.open("res://layout.json", File.READ)
	var level = parse_json(file.get_as_text())
	file.close()
	var layout = level["layout"]
	VisualServer.set_default_clear_color(Color(0.5, 0.5, 0.5))
	var atlas = picture("res://atlas.png")
	var frame_place = layout["frame"]
	var nine = NinePatchRect.new()
	nine.texture = atlas
	nine.region_rect = Rect2(0, 0, level["frame"][0], level["frame"][1])
	for side in [MARGIN_LEFT, MARGIN_TOP, MARGIN_RIGHT, MARGIN_BOTTOM]:
		nine.set_patch_margin(side, level["border"])
	nine.rect_position = at(frame_place["at"], frame_place["size"][1])
	nine.rect_size = Vector2(frame_place["size"][0], frame_place["size"][1])
	add_child(nine)
	for name in ["icon1", "icon2"]:
		var icon = layout[name]
		var region = AtlasTexture.new()
		region.atlas = atlas
		region.region = Rect2(icon["atlas"][0], icon["atlas"][1], icon["size"][0], icon["size"][1])
		var rect = TextureRect.new()
		rect.texture = region
		rect.rect_position = at(icon["at"], icon["size"][1])
		add_child(rect)
	var label_place = layout["label"]
	var font = DynamicFont.new()
	var data = DynamicFontData.new()
	data.font_path = "res://DejaVuSans.ttf"
	font.font_data = data
	font.size = level["fontSize"]
	var label = Label.new()
	label.add_font_override("font", font)
	label.add_color_override("font_color", colour(label_place["colour"]))
	label.text = label_place["text"]
	label.rect_position = at(label_place["at"], 0)
	label.rect_size = Vector2(label_place["size"][0], label_place["size"][1])
	add_child(label)
	var button_place = layout["button"]
	var button = Button.new()
	button.rect_position = at(button_place["at"], button_place["size"][1])
	button.rect_size = Vector2(button_place["size"][0], button_place["size"][1])
	button.modulate = colour(button_place["colour"])
	add_child(button)
	var view = layout["view"]
	scroll = ScrollContainer.new()
	scroll.rect_position = Vector2(320 + view["centre"][0] - view["size"][0] / 2, 480 - view["centre"][1] - view["size"][1] / 2)
	scroll.rect_size = Vector2(view["size"][0], view["size"][1])
	scroll.scroll_horizontal_enabled = false
	var rows = VBoxContainer.new()
	rows.add_constant_override("separation", 0)
	# The rows let the touch through to the scroll container, as the
	# player's rows pass theirs on to the scroll view.
	rows.mouse_filter = Control.MOUSE_FILTER_PASS
	for c in level["rowColours"]:
		var row = ColorRect.new()
		row.color = colour(c)
		row.rect_min_size = Vector2(view["rowSize"][0], view["rowSize"][1])
		row.mouse_filter = Control.MOUSE_FILTER_PASS
		rows.add_child(row)
	scroll.add_child(rows)
	add_child(scroll)
	# The finger goes up and down over the list's scrollable length.
	finger_x = scroll.rect_position.x + view["size"][0] / 2
	low_y = scroll.rect_position.y + view["size"][1] - 40
	top_y = low_y - (level["rowColours"].size() * view["rowSize"][1] - view["size"][1])
	finger_y = low_y
	VisualServer.connect("frame_post_draw", self, "_drawn")


func _process(_delta):
	if not scrolling:
		return
	var event
	if frame == 0:
		event = InputEventScreenTouch.new()
		event.pressed = true
	else:
		finger_y += finger_step
		if finger_y <= top_y or finger_y >= low_y:
			finger_step = -finger_step
		event = InputEventScreenDrag.new()
		event.relative = Vector2(0, finger_step)
	event.position = Vector2(finger_x, finger_y)
	Input.parse_input_event(event)
	furthest = max(furthest, scroll.scroll_vertical)


func _drawn():
	frame += 1
	print("frame %d" % frame)
	if frame >= frames_to_run:
		print("scrolled as far as %d" % furthest)
		get_tree().quit()
