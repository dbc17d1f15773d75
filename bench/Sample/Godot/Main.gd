# The sample's garden as the sample draws it: the same pictures and font, the
# camera going round the garden under a six-faced sky, the sun and the ambient
# light, the house and the lawn, the pet's boxes walking a circle, the ball, the
# butterfly sprite turned to the camera and the two lines of text. Game time
# steps 1/30 s a frame, as the sample's does. The sample's z axis points away
# from its first view; here z is negated (the engines' hands differ).
# Prints "frame N" when each frame is drawn; quits after the frames given by
# "--frames N" after "--" on the command line (default 300).
extends Spatial

const FRAME_SECONDS = 1.0 / 30.0

var frames_to_run = 300
var frame = 0
var camera
var pet
var butterfly
var label


func picture(name, repeat):
	var image = Image.new()
	image.load("res://" + name + ".png")
	var texture = ImageTexture.new()
	var flags = Texture.FLAG_FILTER
	if repeat:
		flags |= Texture.FLAG_REPEAT | Texture.FLAG_MIPMAPS
	texture.create_from_image(image, flags)
	return texture


func lit(name, scale):
	var material = SpatialMaterial.new()
	material.albedo_texture = picture(name, true)
	material.uv1_scale = scale
	return material


func z(v):
	return Vector3(v.x, v.y, -v.z)


func add_mesh(mesh, material, position, scale = Vector3.ONE, rotation_z = 0.0):
	var node = MeshInstance.new()
	node.mesh = mesh
	node.material_override = material
	node.translation = z(position)
	node.rotation = Vector3(0, 0, -rotation_z)
	node.scale = scale
	add_child(node)
	return node


func sky_face(name, normal, up):
	# One face of a box of side 2 round the camera, seen from inside.
	var right = up.cross(normal)
	var st = SurfaceTool.new()
	st.begin(Mesh.PRIMITIVE_TRIANGLES)
	var corners = [Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 0), Vector2(1, 1), Vector2(0, 1)]
	for c in corners:
		st.add_uv(Vector2(c.x, 1.0 - c.y))
		st.add_vertex((-normal + right * (c.x * 2.0 - 1.0) + up * (c.y * 2.0 - 1.0)) * 100.0)
	var material = SpatialMaterial.new()
	material.flags_unshaded = true
	material.params_cull_mode = SpatialMaterial.CULL_DISABLED
	material.albedo_texture = picture("sky_" + name, false)
	var node = MeshInstance.new()
	node.mesh = st.commit()
	node.material_override = material
	return node


func box(st, centre, size):
	var axes = [Vector3.RIGHT, Vector3.UP, Vector3.BACK]
	for axis in range(3):
		for side in [-1, 1]:
			var n = axes[axis] * side
			var u = axes[(axis + 1) % 3]
			var v = axes[(axis + 2) % 3]
			var p = []
			for corner in range(4):
				var cu = 0.5 if corner & 1 else -0.5
				var cv = 0.5 if corner & 2 else -0.5
				p.append([(centre + (n * 0.5 + u * cu + v * cv) * size) * 1.25, Vector2(cu + 0.5, cv + 0.5)])
			var order = [0, 3, 1, 0, 2, 3] if side > 0 else [0, 1, 3, 0, 3, 2]
			for i in order:
				st.add_normal(n)
				st.add_uv(p[i][1])
				st.add_vertex(p[i][0])


func pet_mesh():
	var st = SurfaceTool.new()
	st.begin(Mesh.PRIMITIVE_TRIANGLES)
	box(st, Vector3(0, 0.9, 0), Vector3(0.8, 0.6, 1.4))
	box(st, Vector3(0, 1.35, 0.85), Vector3(0.6, 0.55, 0.55))
	box(st, Vector3(-0.2, 1.75, 0.85), Vector3(0.12, 0.3, 0.1))
	box(st, Vector3(0.2, 1.75, 0.85), Vector3(0.12, 0.3, 0.1))
	for leg in range(4):
		box(st, Vector3(-0.28 if leg % 2 == 0 else 0.28, 0.3, 0.5 if leg < 2 else -0.5), Vector3(0.2, 0.6, 0.2))
	box(st, Vector3(0, 1.1, -0.85), Vector3(0.12, 0.12, 0.5))
	return st.commit()


func _ready():
	var args = OS.get_cmdline_args()
	for i in range(args.size() - 1):
		if args[i] == "--frames":
			frames_to_run = int(args[i + 1])

	var environment = Environment.new()
	environment.background_mode = Environment.BG_COLOR
	environment.background_color = Color(0.5, 0.5, 0.5)
	environment.ambient_light_color = Color(0.5, 0.5, 0.55) * 0.5
	var world = WorldEnvironment.new()
	world.environment = environment
	add_child(world)

	var sun = DirectionalLight.new()
	sun.light_color = Color(1, 0.96, 0.9)
	sun.light_energy = 0.6
	# 50 degrees down, 30 about y, as the sample's sun.
	sun.rotation_degrees = Vector3(-50, 180 - 30, 0)
	add_child(sun)

	var plane = PlaneMesh.new()
	plane.size = Vector2(30, 30)
	add_mesh(plane, lit("grass", Vector3(8, 8, 1)), Vector3(0, 0, 0))
	var cube = CubeMesh.new()
	cube.size = Vector3(1, 1, 1)
	# The cube's pictures are a 3 x 2 atlas: the scales make one face's repeats the sample's.
	add_mesh(cube, lit("brick", Vector3(6, 2, 1)), Vector3(4, 1.25, 2), Vector3(4, 2.5, 3))
	add_mesh(cube, lit("roof", Vector3(6, 4, 1)), Vector3(4, 2.5, 2), Vector3(2.8284271, 2.8284271, 2.96), PI / 4)
	var sphere = SphereMesh.new()
	sphere.radius = 0.5
	sphere.height = 1.0
	var rubber = SpatialMaterial.new()
	rubber.albedo_color = Color(0.9, 0.2, 0.15)
	add_mesh(sphere, rubber, Vector3(1.2, 0.4, 2.2), Vector3(0.8, 0.8, 0.8))
	pet = add_mesh(pet_mesh(), lit("fur", Vector3(1, 1, 1)), Vector3(2, 0, -1), Vector3(0.5, 0.5, 0.5))

	butterfly = Sprite3D.new()
	butterfly.texture = picture("butterfly", false)
	butterfly.pixel_size = 0.8 / 64.0
	butterfly.billboard = SpatialMaterial.BILLBOARD_ENABLED
	butterfly.translation = z(Vector3(0, 2.9, -2.5))
	add_child(butterfly)

	camera = Camera.new()
	camera.fov = 60
	camera.near = 0.3
	camera.far = 200
	add_child(camera)
	var sky = Spatial.new()
	for face in [["front", Vector3.FORWARD, Vector3.UP], ["back", Vector3.BACK, Vector3.UP],
			["left", Vector3.LEFT, Vector3.UP], ["right", Vector3.RIGHT, Vector3.UP],
			["up", Vector3.UP, Vector3.BACK], ["down", Vector3.DOWN, Vector3.FORWARD]]:
		sky.add_child(sky_face(face[0], -face[1], face[2]))
	camera.add_child(sky)

	var data = DynamicFontData.new()
	data.font_path = "res://DejaVuSans.ttf"
	var font = DynamicFont.new()
	font.size = 28
	font.font_data = data
	label = Label.new()
	label.add_font_override("font", font)
	label.add_color_override("font_color", Color8(255, 224, 64))
	label.rect_position = Vector2(0.03 * 640, 0.02 * 960)
	var layer = CanvasLayer.new()
	layer.add_child(label)
	add_child(layer)

	VisualServer.connect("frame_post_draw", self, "_drawn")
	place(0.0)


func place(t):
	var angle = deg2rad(-20 + 8 * t)
	var centre = Vector3(2, 1.2, 1)
	camera.translation = z(centre + Vector3(sin(angle) * 11, 3, -cos(angle) * 11))
	camera.look_at(z(centre), Vector3.UP)
	# The walk starts at the gardener's spot (2, 0, -1), angle 0 round (0, 0, -1).
	var walk = deg2rad(30 * t)
	pet.translation = z(Vector3(0, 0, -1) + Vector3(cos(walk), 0, sin(walk)) * 2)
	# The pet's boxes face +z: that side goes along the walk.
	pet.look_at(pet.translation - z(Vector3(-sin(walk), 0, cos(walk))), Vector3.UP)
	pet.scale = Vector3(0.5, 0.5, 0.5)
	label.text = "run 1\nPet: %d second(s) in the garden" % int(t)


func _process(_delta):
	place(frame * FRAME_SECONDS)


func _drawn():
	frame += 1
	print("frame %d" % frame)
	if frame >= frames_to_run:
		get_tree().quit()
